#include "frobbits/seeds/soft.hpp"

#include "frobbits/text.hpp"

namespace frobbits::seeds {

std::string seedQuestionPrompt(const SeedQuestion& q) {
  return "Level-1 seed question " + std::to_string(q.seedNumber) + " [" + q.seedKind + "]: " + q.seedPrompt;
}

std::string seedScenarioPrompt(const SeedScenario& s) {
  return "Level-2 seed scenario " + std::to_string(s.scenarioNumber) + " [" + s.scenarioKind + "]: " +
         s.scenarioTitle + "\n" + s.scenarioPrompt +
         "\n"
         "\n"
         "Use the required sections exactly:\n"
         "PHASE-INJECT:\n"
         "INNER-REPORTS:\n"
         "PHASE-COALESCE:\n"
         "FINAL:\n";
}

std::string renderSeedTurn(const SeedTurn& turn) {
  return std::to_string(turn.turnQuestion.seedNumber) + ". " + turn.turnAnswer + (turn.turnOk ? "" : " (miss)");
}

bool singleAnswerMatches(const SeedQuestion& question, std::string_view reply) {
  return contains(normalizeAnswer(question.seedExpected), normalizeAnswer(trimAnswer(reply)));
}

std::string parseSoftWinner(std::string_view reply) {
  const std::string lowered = normalizeAnswer(reply);
  for (const char* verdict : {"deep", "shallow", "tie"})
    if (contains(std::string("winner: ") + verdict, lowered)) return verdict;
  return "unknown";
}

namespace {

std::int64_t phraseHits(const std::vector<std::string>& phrases, std::string_view report) {
  // The report is lower-cased once per call; only the phrases are lowered one by one.
  const std::string lowered = normalizeAnswer(report);
  std::int64_t hits = 0;
  for (const auto& phrase : phrases)
    if (contains(normalizeAnswer(phrase), lowered)) ++hits;
  return hits;
}

template <class Term>
std::int64_t sumOver(const std::vector<SeedScenarioTurn>& turns, Term term) {
  std::int64_t total = 0;
  for (const auto& t : turns) total += term(t);
  return total;
}

}  // namespace

std::int64_t seedScenarioSignalHits(const SeedScenario& s, std::string_view report) {
  return phraseHits(s.scenarioExpectedSignals, report);
}
std::int64_t seedScenarioCoalescenceHits(const SeedScenario& s, std::string_view report) {
  return phraseHits(s.scenarioCoalescenceSignals, report);
}
std::int64_t seedScenarioAntiHits(const SeedScenario& s, std::string_view report) {
  return phraseHits(s.scenarioAntiSignals, report);
}

std::int64_t seedStructureScore(const std::vector<SeedScenarioTurn>& turns) {
  return sumOver(turns, [](const SeedScenarioTurn& t) -> std::int64_t { return t.scenarioTurnStructureOk ? 1 : 0; });
}
std::int64_t seedSignalScore(const std::vector<SeedScenarioTurn>& turns) {
  return sumOver(turns, [](const SeedScenarioTurn& t) { return t.scenarioTurnSignalsHit; });
}
std::int64_t seedCoalescenceScore(const std::vector<SeedScenarioTurn>& turns) {
  return sumOver(turns, [](const SeedScenarioTurn& t) { return t.scenarioTurnCoalescenceHits; });
}
std::int64_t seedAntiScore(const std::vector<SeedScenarioTurn>& turns) {
  return sumOver(turns, [](const SeedScenarioTurn& t) { return t.scenarioTurnAntiHits; });
}
std::int64_t seedCoalescenceTotal(const std::vector<SeedScenarioTurn>& turns) {
  return sumOver(turns, [](const SeedScenarioTurn& t) {
    return static_cast<std::int64_t>(t.scenarioTurnScenario.scenarioCoalescenceSignals.size());
  });
}
std::int64_t seedAntiTotal(const std::vector<SeedScenarioTurn>& turns) {
  return sumOver(turns, [](const SeedScenarioTurn& t) {
    return static_cast<std::int64_t>(t.scenarioTurnScenario.scenarioAntiSignals.size());
  });
}

}  // namespace frobbits::seeds
