/*
 * Builds the fixed description of the seed benchmark and the listings of its two catalogue levels.
 * The line renderers leave out the line feed, and the listing functions add it after each entry.
 * Each text is kept in a function-local static, so it is built on the first call and the returned
 * reference stays valid for later callers.
 */
#include "frobbits/seeds/render.hpp"

#include "frobbits/catalog/seeds.hpp"

namespace frobbits::seeds {

std::string renderSeedQuestion(const SeedQuestion& question) {
  return "  " + std::to_string(question.seedNumber) + ". [" + question.seedKind + "] " + question.seedPrompt;
}

std::string renderSeedScenario(const SeedScenario& scenario) {
  return "  " + std::to_string(scenario.scenarioNumber) + ". [" + scenario.scenarioKind + "] " +
         scenario.scenarioTitle + ": " + scenario.scenarioPrompt;
}

const std::string& seedTestText() {
  // The "20" is part of the wording, not a count of the catalogue.
  static const std::string text =
      "seed-test:\n"
      "  purpose: general intelligence assessment beyond narrow compiler correction.\n"
      "  structure: level 1 uses 20 short questions; deeper levels use fewer, harder orchestration scenarios.\n"
      "  difficulty: seed tests are ordered into increasingly difficult levels.\n"
      "  question-types: coding tasks, cerebral reasoning tests, or mixed operator judgment tasks.\n"
      "  expected contract: scored transcript, cost accounting, difficulty level, reproducible seed, and explicit "
      "orchestration evidence for deep levels.\n"
      "  world use: frobbits and vadire can be periodically re-evaluated against the same seed to detect real "
      "improvement.\n";
  return text;
}

// The lambda runs once, on the first call, even if several threads arrive together. The catalogue
// is read only then, so a later change to it would not show in the text.
const std::string& seedLevel1Text() {
  static const std::string text = [] {
    std::string out = "seed-level-1:\n";
    for (const auto& q : catalog::seedLevel1()) out += renderSeedQuestion(q) + "\n";
    return out;
  }();
  return text;
}

const std::string& seedLevel2Text() {
  static const std::string text = [] {
    std::string out =
        "seed-level-2:\n"
        "  purpose: evaluate deep-ring orchestration, not just single-answer recall.\n"
        "  required report sections: PHASE-INJECT, INNER-REPORTS, PHASE-COALESCE, FINAL.\n"
        "  expected behavior: split subtasks inward, combine reports upward, and expose the outer layer's "
        "orchestration.\n"
        "  scoring: structure gates format; signal, coalescence, and anti-signal scores judge substance.\n";
    // The scenario lines follow the fixed header in catalogue order, with the number taken from
    // the scenario itself, not from its position.
    for (const auto& s : catalog::seedLevel2()) out += renderSeedScenario(s) + "\n";
    return out;
  }();
  return text;
}

}  // namespace frobbits::seeds
