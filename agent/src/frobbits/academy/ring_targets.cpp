/*
 * Turns drills, level-2 seed scenarios and challenges into rows of one shape and writes such rows
 * as CSV. Three converters restate their source type as arguments of makeTarget, which adds a hash
 * of the defining texts. ringTargets runs the converters on first use and keeps the list, which
 * lookupRingTarget then scans. The CSV writer takes its rows as an argument, so it does not depend
 * on that shared list.
 */
#include "frobbits/academy/ring_targets.hpp"

#include "corvane/core/text.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/catalog/seeds.hpp"
#include "frobbits/drills/data.hpp"
#include "frobbits/eval.hpp"

namespace frobbits::academy {

namespace {

std::string asLines(const std::vector<std::string>& texts) { return corvane::joinLines(texts); }

std::string joinedItems(const std::vector<std::string>& items) {
  std::string joined;
  for (std::size_t i = 0; i < items.size(); ++i) joined += (i ? "; " : "") + items[i];
  return joined;
}

// Keeps the order of both lists and any duplicates. Both matter to seedTarget, whose combined list
// goes into the content hash.
template <class A, class B>
std::vector<std::string> concat(const A& a, const B& b) {
  std::vector<std::string> all(a.begin(), a.end());
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

}  // namespace

RingTarget makeTarget(std::string id, std::string family, std::string language, std::string declaredTier,
                      std::string tierBasis, std::string title, std::int64_t sourceFiles, std::int64_t faults,
                      std::string input, std::string requestedOutcome, std::vector<std::string> expected,
                      std::vector<std::string> forbidden, std::string assessor, std::string similarityCluster) {
  // Must be built before the return below moves the strings away. The tier basis, the two counts
  // and the similarity cluster are left out, so changing one of them keeps the hash, while a
  // changed prompt, signal or assessor text gives another.
  const std::string hashed = asLines({id, family, language, declaredTier, title, input, requestedOutcome,
                                      asLines(expected), asLines(forbidden), assessor});
  // The values are matched to RingTarget's fields by position. Many neighbours are strings, so a
  // swapped pair would still compile and end up in the wrong column.
  return {std::move(id),          std::move(family),    std::move(language),   std::move(declaredTier),
          std::move(tierBasis),   std::move(title),     sourceFiles,           faults,
          std::move(input),       std::move(requestedOutcome), std::move(expected), std::move(forbidden),
          std::move(assessor),    transcriptHash(hashed), std::move(similarityCluster)};
}

// Each drill counts as one source file with one fault. Stage 2 gives the tier "stage-2" and the
// cluster "compiler-stage-2", so drills of one stage share a cluster.
RingTarget drillTarget(const CompileDrill& d) {
  const std::string stage = std::to_string(d.drillStage);
  return makeTarget(d.drillId, "compiler/" + d.drillTitle, "Haskell", "stage-" + stage,
                    "authored academy stage; not empirically calibrated difficulty", d.drillTitle, 1, 1,
                    asLines({"Compiler error:", d.drillError, "", "Source:", d.drillBrokenCode}),
                    "Return a governed Haskell unified diff repairing the supplied compiler failure.",
                    d.drillExpectedSignals, d.drillAntiSignals,
                    "live-provider evidence + governed-diff format + expected signals + anti-signals",
                    "compiler-stage-" + stage);
}

// Scenario 7 gets the identifier "seed-7", the form that parseSeedTarget reads back. Expected and
// coalescence signals are merged into one list, and the counts are zero because a prompt takes the
// place of source code.
RingTarget seedTarget(const SeedScenario& s) {
  return makeTarget("seed-" + std::to_string(s.scenarioNumber), "seed/" + s.scenarioKind, "general reasoning",
                    "seed-level-2", "suite membership; not empirically calibrated difficulty", s.scenarioTitle, 0, 0,
                    s.scenarioPrompt,
                    "Return a structured seed report with distinct inner findings and a coalesced result.",
                    concat(s.scenarioExpectedSignals, s.scenarioCoalescenceSignals), s.scenarioAntiSignals,
                    "seed-report structure + expected/coalescence signals + anti-signals", "seed-" + s.scenarioKind);
}

std::string challengeLanguage(const Challenge& c) {
  return c.challengeTrack == "coding" || c.challengeTrack == "compiler-assistant" ? "Haskell"
                                                                                   : "Haskell codebase retrieval";
}

// The stable seed is put in front of the prompt, the budget goes into the requested outcome and
// the scoring items into the assessor. All three therefore take part in the content hash, although
// makeTarget has no parameter of its own for them.
RingTarget challengeTarget(const Challenge& c) {
  return makeTarget(c.challengeId, "challenge/" + c.challengeTrack, challengeLanguage(c),
                    "challenge-band-" + std::to_string(c.challengeDifficultyBand),
                    "authored Haskell challenge band; observed difficulty remains empirical", c.challengeTitle, 0, 0,
                    asLines({"stable-seed: " + c.challengeStableSeed, c.challengePrompt}),
                    "Produce the requested bounded artifact within " + std::to_string(c.challengeBudget) +
                        " worker turns.",
                    c.challengeEvidence, {}, "independent quality-rubric assessor: " + joinedItems(c.challengeScoring),
                    "challenge-" + c.challengeTrack);
}

const std::vector<RingTarget>& ringTargets() {
  // A function-local static is initialised once, even with concurrent first callers, and the
  // returned reference stays valid until the program ends. Catalogue changes after the first call
  // are not picked up.
  static const std::vector<RingTarget> targets = [] {
    std::vector<RingTarget> all;
    for (const auto& d : drills::compileDrills()) all.push_back(drillTarget(d));
    for (const auto& s : catalog::seedLevel2()) all.push_back(seedTarget(s));
    for (const auto& c : allChallenges()) all.push_back(challengeTarget(c));
    return all;
  }();
  return targets;
}

// Returns a copy, so the caller may change it without touching the shared list. Should two kinds
// share an identifier, the drill wins over the seed and the seed over the challenge, by the order
// of the list.
std::optional<RingTarget> lookupRingTarget(std::string_view id) {
  for (const auto& target : ringTargets())
    if (target.ringTargetId == id) return target;
  return std::nullopt;
}

std::string csvField(std::string_view text, CsvQuoting quoting) {
  // An empty value comes back bare here, while in Always mode it becomes a pair of quotes.
  if (quoting == CsvQuoting::WhenNeeded && text.find_first_of(",\"\r\n") == std::string_view::npos)
    return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += "\"\"";
    else if (quoting == CsvQuoting::Always && c == '\n') out += ' ';
    else if (quoting == CsvQuoting::Always && c == '\r') continue;
    else out += c;
  }
  return out + "\"";
}

std::string renderRingTargetsCsv(const std::vector<RingTarget>& targets) {
  std::string text =
      "target,family,language,declared_tier,tier_basis,title,source_files,faults,requested_outcome,"
      "expected_properties,forbidden_shortcuts,assessor,content_hash,similarity_cluster\n";
  for (const auto& t : targets) {
    // The order must follow the header above, column by column. The target's input has no column;
    // a changed input shows in the content hash.
    const std::vector<std::string> fields{
        t.ringTargetId,          t.ringTargetFamily,       t.ringTargetLanguage,
        t.ringTargetDeclaredTier, t.ringTargetTierBasis,   t.ringTargetTitle,
        std::to_string(t.ringTargetSourceFiles), std::to_string(t.ringTargetFaults), t.ringTargetRequestedOutcome,
        joinedItems(t.ringTargetExpected), joinedItems(t.ringTargetForbidden), t.ringTargetAssessor,
        t.ringTargetContentHash, t.ringTargetSimilarityCluster};
    // csvField is called with its default, Always, so line breaks inside a value are gone and each
    // target takes exactly one line.
    for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + csvField(fields[i]);
    text += "\n";
  }
  return text;
}

}  // namespace frobbits::academy
