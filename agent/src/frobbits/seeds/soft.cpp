/*
 * Builds the texts put to Pallex and scores what comes back by plain phrase matching on
 * lower-cased text. Scenario prompts ask for fixed section labels. The hit counters work on a
 * report, and the turn records carry those counts into the sums, the summary line and the judge's
 * prompt. The judge run sends one shallow and deep pair at a time, reads a verdict word out of
 * each reply and keeps it beside the reply text for the two render functions at the end.
 */
#include "frobbits/seeds/soft.hpp"

#include <algorithm>

#include "corvane/core/process.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/text.hpp"

namespace frobbits::seeds {

std::string seedQuestionPrompt(const SeedQuestion& q) {
  return "Level-1 seed question " + std::to_string(q.seedNumber) + " [" + q.seedKind + "]: " + q.seedPrompt;
}

// The opening words and the four labels are also matched in text.cpp: kScenarioPrompt recognises a
// copied header line there, and kMarkers lists the labels a report must hold. Changing the wording
// here alone would stop copied prompts from being cut off, or make well-formed reports fail the
// structure check.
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

// The expected text is the needle, so a longer reply still passes: expected "Paris" accepts "1. It
// is paris." because trimAnswer drops the number and both sides are lower-cased. Only the first
// non-blank line of the reply is looked at.
bool singleAnswerMatches(const SeedQuestion& question, std::string_view reply) {
  return contains(normalizeAnswer(question.seedExpected), normalizeAnswer(trimAnswer(reply)));
}

std::string parseSoftWinner(std::string_view reply) {
  const std::string lowered = normalizeAnswer(reply);
  // The order of this list decides, not the place in the reply: a text with "winner: tie" first
  // and "winner: deep" further down gives "deep". Exactly one blank must follow the colon, so
  // "Winner: Deep" is found but "winner:deep" ends as "unknown".
  for (const char* verdict : {"deep", "shallow", "tie"})
    if (contains(std::string("winner: ") + verdict, lowered)) return verdict;
  return "unknown";
}

namespace {

// Each list entry adds at most 1 however often it occurs, so the result lies between 0 and the
// list's length. With the phrases "Merge" and "split", the report "merge, then merge" gives 1. A
// phrase listed twice counts twice.
std::int64_t phraseHits(const std::vector<std::string>& phrases, std::string_view report) {
  // The report is lower-cased once per call; only the phrases are lowered one by one.
  const std::string lowered = normalizeAnswer(report);
  std::int64_t hits = 0;
  for (const auto& phrase : phrases)
    if (contains(normalizeAnswer(phrase), lowered)) ++hits;
  return hits;
}

// Shared loop of the scores and totals below; `term` maps one turn to its share, and the total
// starts at 0, which is the answer for an empty list.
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

// Counts the turns whose structure flag is set, so the highest possible score is the number of
// turns.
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
    // The size is unsigned; casting it keeps the sum in signed 64-bit arithmetic like the hit
    // scores it is set against.
    return static_cast<std::int64_t>(t.scenarioTurnScenario.scenarioCoalescenceSignals.size());
  });
}
std::int64_t seedAntiTotal(const std::vector<SeedScenarioTurn>& turns) {
  return sumOver(turns, [](const SeedScenarioTurn& t) {
    return static_cast<std::int64_t>(t.scenarioTurnScenario.scenarioAntiSignals.size());
  });
}

// The hits are those stored in the turn, not counted again, while the maxima are read from the
// scenario copy inside the same turn. Two of three signals, one of two coalescence phrases and no
// anti phrase of one give "structure=ok signals=2/3 coalescence=1/2 anti=0/1".
std::string seedMechanicalSummary(const SeedScenarioTurn& t) {
  const SeedScenario& s = t.scenarioTurnScenario;
  return std::string("structure=") + (t.scenarioTurnStructureOk ? "ok" : "miss") +
         " signals=" + std::to_string(t.scenarioTurnSignalsHit) + "/" +
         std::to_string(s.scenarioExpectedSignals.size()) + " coalescence=" +
         std::to_string(t.scenarioTurnCoalescenceHits) + "/" + std::to_string(s.scenarioCoalescenceSignals.size()) +
         " anti=" + std::to_string(t.scenarioTurnAntiHits) + "/" + std::to_string(s.scenarioAntiSignals.size());
}

std::string renderSeedScenarioTurn(const SeedScenarioTurn& t) {
  // indentBlock already ends its last line with a line feed, so the extra one here makes the empty
  // line after the report.
  std::string out = std::to_string(t.scenarioTurnScenario.scenarioNumber) + ". " + t.scenarioTurnScenario.scenarioTitle +
                    " " + seedMechanicalSummary(t) + "\n  report:\n" + indentBlock("    ", t.scenarioTurnReport) + "\n";
  if (!t.scenarioTurnGearbox.empty()) {
    out += "  pallex-evidence:\n";
    // Only leading white space is dropped, so the four blanks are the whole indent whatever indent
    // the gear line had.
    for (const auto& gear : t.scenarioTurnGearbox) out += "    " + trimLine(gear) + "\n";
  }
  return out;
}

// The "winner:" line of the answer format is what parseSoftWinner searches for, so the two must
// change together. The task text comes from the deep turn alone, which relies on both turns
// belonging to the same scenario.
std::string seedSoftAssessmentPrompt(const SeedScenarioTurn& shallow, const SeedScenarioTurn& deep) {
  return "You are the soft judge for a Frobbits level-2 seed comparison.\n"
         "Compare the shallow report and deep report for actual problem-solving capability.\n"
         "Do not reward verbosity, prompt echo, or section labels by themselves.\n"
         "Reward correct decomposition, useful inner-task designation, faithful upward coalescence, and final "
         "correctness.\n"
         "Use the mechanical scores as evidence, but make an intelligence-based assessment.\n"
         "\n"
         "Return exactly these fields:\n"
         "SOFT-ASSESSMENT:\n"
         "winner: deep|shallow|tie\n"
         "confidence: 0-100\n"
         "shallow-score: 0-10\n"
         "deep-score: 0-10\n"
         "reason: one concise paragraph\n"
         "\n"
         "SCENARIO:\n" +
         deep.scenarioTurnScenario.scenarioPrompt + "\n\nMECHANICAL-SHALLOW:\n" + seedMechanicalSummary(shallow) +
         "\n\nMECHANICAL-DEEP:\n" + seedMechanicalSummary(deep) + "\n\nSHALLOW-REPORT:\n" +
         shallow.scenarioTurnReport + "\n\nDEEP-REPORT:\n" + deep.scenarioTurnReport + "\n";
}

corvane::Result<std::vector<SeedSoftAssessment>> runSeedSoftAssessments(const std::vector<SeedTurnPair>& pairs,
                                                                        std::vector<SeedSoftAssessment> done) {
  // Turning the newest-first list round lets new assessments be appended in pair order: `done`
  // holding 2, 1 and pairs for 3, 4 give 1, 2, 3, 4.
  std::reverse(done.begin(), done.end());
  for (const auto& [shallow, deep] : pairs) {
    const std::string prompt = seedSoftAssessmentPrompt(shallow, deep);
    // Whole reports can outgrow what one argument may carry; such a start would fail and end
    // the command after every paid scenario run, so the judge call fails as a text instead.
    if (!corvane::process::argumentFits(prompt)) return corvane::fail("pallex submit-job failed: argument list too long");
    const auto reply = frobbit::chatViaPallex("", prompt);
    if (!reply) return corvane::fail(reply.error());
    std::string report = trimBlock(reply.value());
    // The verdict has to be read before the next statement moves `report` away.
    std::string winner = parseSoftWinner(report);
    done.push_back(SeedSoftAssessment{deep.scenarioTurnScenario, std::move(report), std::move(winner)});
  }
  return done;
}

std::string renderSoftWinnerSummary(const std::vector<SeedSoftAssessment>& assessments) {
  // Compares with the exact words parseSoftWinner returns. For winners made by it the four counts
  // add up to the number of assessments; a record with another word would be counted nowhere.
  const auto count = [&](std::string_view word) {
    std::int64_t n = 0;
    for (const auto& a : assessments)
      if (a.softAssessmentWinner == word) ++n;
    return std::to_string(n);
  };
  return "deep=" + count("deep") + " shallow=" + count("shallow") + " tie=" + count("tie") +
         " unknown=" + count("unknown");
}

std::string renderSeedSoftAssessment(const SeedSoftAssessment& a) {
  return std::to_string(a.softAssessmentScenario.scenarioNumber) + ". " + a.softAssessmentScenario.scenarioTitle +
         " winner=" + a.softAssessmentWinner + "\n" + indentBlock("  ", a.softAssessmentReport) + "\n";
}

}  // namespace frobbits::seeds
