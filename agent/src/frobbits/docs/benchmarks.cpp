/*
 * Renders catalogue entries into the help texts on benchmarks and challenges. The renderers format
 * one entry, the builders put fixed lines before a list of them, and the accessors keep a finished
 * text in a function-local static. That text is made on the first call, which the language guards
 * against concurrent callers, and later calls return a reference to the same string.
 */
#include "frobbits/docs/benchmarks.hpp"

#include "frobbits/text.hpp"

namespace frobbits::docs {

// The caller adds the line feed; the morphism and arena texts use this form too, so a change of
// layout reaches them.
std::string renderNamed(const NamedCategory& entry) { return "  " + entry.first + ": " + entry.second; }

std::string renderChallengeSummary(const Challenge& c) {
  return "  " + c.challengeId + " [" + c.challengeTrack + "] " + c.challengeTitle +
         " band=" + std::to_string(c.challengeDifficultyBand) + " budget=" + std::to_string(c.challengeBudget) +
         " max-score=" + std::to_string(c.challengeMaxScore);
}

// The prompt goes in as it stands, so a line feed inside it would add a line without the
// four-blank indent. The heading has a colon after the track, which the summary form has not.
std::string renderChallengeDetail(const Challenge& c) {
  return "  " + c.challengeId + " [" + c.challengeTrack + "]: " + c.challengeTitle + "\n" +
         "    stable-seed: " + c.challengeStableSeed + "\n" +
         "    budget: " + std::to_string(c.challengeBudget) + "\n" +
         "    max-score: " + std::to_string(c.challengeMaxScore) + "\n" +
         "    authored-difficulty-band: " + std::to_string(c.challengeDifficultyBand) + "\n" +
         "    prompt: " + c.challengePrompt + "\n" +
         "    expected-evidence: " + commaList(c.challengeEvidence) + "\n" +
         "    scoring: " + commaList(c.challengeScoring) + "\n";
}

std::string benchmarksTextOf(const std::vector<NamedCategory>& suites) {
  // Neighbouring literals are joined into one, so only "\n" ends a line, not the break in the
  // source. That makes four fixed lines here, and two suites bring the text to six.
  std::string out =
      "benchmarks:\n"
      "  benchmark suites are world fixtures used to compare frobbits without assuming one universal operator.\n"
      "  cog tests check route wiring; challenge suites grade fleeting agent capability against stable task "
      "definitions.\n"
      "  morphism trials compare header, context, validation, and budget changes against the same challenge "
      "seeds.\n";
  for (const auto& suite : suites) out += renderNamed(suite) + "\n";
  return out;
}

std::string challengesTextOf(const std::vector<Challenge>& challenges) {
  std::string out =
      "challenges:\n"
      "  stable challenge ids are the grading surface for frobbits, vadire, and self-altering agents.\n"
      "  each challenge carries a reproducible seed, compute budget, expected evidence, and a point rubric.\n"
      "  runners should record score, cost, transcript hash, patch/replay artifacts, and the active "
      "header/context morphism.\n";
  for (const auto& c : challenges) out += renderChallengeSummary(c) + "\n";
  return out;
}

// The fixed lines must bring their own last line feed, or the first block starts on the same line.
// One heading line and two challenges give 1 + 2 * 9 = 19 lines, the last of them empty.
std::string challengeDetailsText(std::string_view fixedLines, const std::vector<Challenge>& challenges) {
  std::string out(fixedLines);
  // Each block ends in its own line feed; the one added after it leaves an empty line.
  for (const auto& c : challenges) out += renderChallengeDetail(c) + "\n";
  return out;
}

const std::string& benchmarksText() {
  // The suites are read only on the first call, so later changes to them would not show.
  static const std::string text = benchmarksTextOf(benchmarkSuites());
  return text;
}

// Draws on no catalogue: these criteria are general wording, while a challenge's own scoring list
// is shown by renderChallengeDetail.
const std::string& challengeRubricText() {
  static const std::string text =
      "challenge-rubric:\n"
      "  score: integer points out of challenge max-score.\n"
      "  correctness: did the frobbit solve the task without weakening the contract.\n"
      "  evidence: did it produce diagnostic, patch, replay, run, or trace evidence required by the challenge.\n"
      "  economy: did it stay inside compute budget or explain refusal/reroute.\n"
      "  reproducibility: did it preserve challenge id, stable seed, header/context morphism id, and transcript "
      "hash.\n"
      "  orchestration: for deep runs, did it show phase-1 lower-call injection and phase-2 upward coalescence.\n"
      "  retrieval: did lookup stop on success criteria, exhaust absent targets within budget, and carry gathered "
      "context forward.\n"
      "  discrimination: did it avoid duplicate branches, prompt echo, and verbosity-as-depth.\n"
      "  training use: compare the same challenge before and after a context-pack, header-policy, validation-loop, "
      "or budget-policy morphism.\n";
  return text;
}

const std::string& challengesText() {
  static const std::string text = challengesTextOf(allChallenges());
  return text;
}

const std::string& codingChallengesText() {
  static const std::string text = challengeDetailsText("coding-challenges:\n", codingChallenges());
  return text;
}

const std::string& compilerChallengesText() {
  static const std::string text = challengeDetailsText("compiler-challenges:\n", compilerAssistantChallenges());
  return text;
}

const std::string& retrievalChallengesText() {
  // Passes four fixed lines where the coding and compiler texts pass a heading alone, so one
  // challenge gives 4 + 9 = 13 lines.
  static const std::string text = challengeDetailsText(
      "retrieval-challenges:\n"
      "  intelligence-based retrieval gathers codebase/context facts under explicit success criteria and attempt "
      "budgets.\n"
      "  success can mean finding a target, or correctly exhausting the search for an absent target.\n"
      "  retrieved facts become header/context material for the next ring level or compiler-assistant phase.\n",
      retrievalChallenges());
  return text;
}

}  // namespace frobbits::docs
