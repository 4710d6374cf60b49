/*
 * Scores a shallow and a deep run of seed scenarios against each other and renders the leaderboard
 * report. Attempts are first reduced to turns; the turns give the mechanical points, the
 * assessments give the soft points, and their sum ranks the two sides.
 * renderSeedLeaderboardSoftAttempts brings it all together and still produces a report when
 * attempts or the judging failed. Nothing is kept between calls.
 */
#include "frobbits/seeds/attempts.hpp"

#include <algorithm>

#include "frobbits/seeds/runner.hpp"

namespace frobbits::seeds {

std::vector<SeedScenarioTurn> attemptTurns(const std::vector<SeedScenarioAttempt>& attempts) {
  return seedAttemptTurns(attempts);
}

// An empty list counts as ok, since it holds no failed attempt.
bool allAttemptsOk(const std::vector<SeedScenarioAttempt>& attempts) {
  return std::none_of(attempts.begin(), attempts.end(),
                      [](const SeedScenarioAttempt& a) { return a.seedAttemptOutcome.isLeft(); });
}

// Matches by scenario number, not by position, and keeps the shallow order. Scenarios found on one
// side only drop out, and a repeated number pairs with each match: shallow 1, 2, 2 against deep 2,
// 3 gives two pairs, both for scenario 2.
std::vector<SeedTurnPair> matchingSeedPairs(const std::vector<SeedScenarioTurn>& shallow,
                                            const std::vector<SeedScenarioTurn>& deep) {
  std::vector<SeedTurnPair> pairs;
  for (const auto& s : shallow)
    for (const auto& d : deep)
      if (s.scenarioTurnScenario.scenarioNumber == d.scenarioTurnScenario.scenarioNumber) pairs.emplace_back(s, d);
  return pairs;
}

// The side must be spelled as the assessments spell the winner. Any winner other than this side or
// "tie" earns 0, an unknown word included.
std::int64_t softAssessmentPoints(std::string_view side, std::string_view winner) {
  if (winner == side) return 3;
  if (winner == "tie") return 1;
  return 0;
}

// A tie pays both sides. Winners "shallow", "tie", "tie" give shallow 3 + 1 + 1 = 5 and deep 0 + 1
// + 1 = 2.
std::int64_t seedSoftPoints(std::string_view side, const std::vector<SeedSoftAssessment>& assessments) {
  std::int64_t points = 0;
  for (const auto& a : assessments) points += softAssessmentPoints(side, a.softAssessmentWinner);
  return points;
}

// The anti score is subtracted with no floor at zero, so parts of 2, 1 and 0 with an anti score of
// 5 give -2.
std::int64_t seedMechanicalPoints(const std::vector<SeedScenarioTurn>& turns) {
  return seedStructureScore(turns) + seedSignalScore(turns) + seedCoalescenceScore(turns) - seedAntiScore(turns);
}

std::int64_t leaderboardTotal(const SeedLeaderboardRow& row) { return row.mechanicalPoints + row.softPoints; }

// Sorts its own copy, highest total first. Being stable, it leaves rows with equal totals in the
// order given.
std::vector<SeedLeaderboardRow> sortLeaderboardRows(std::vector<SeedLeaderboardRow> rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const SeedLeaderboardRow& a, const SeedLeaderboardRow& b) {
    return leaderboardTotal(a) > leaderboardTotal(b);
  });
  return rows;
}

// Success means that the judging ran, even with no assessments, which reads "ok paired=0".
std::string renderSoftAssessmentStatus(const SeedSoftResult& judged) {
  if (!judged) return "failed: " + judged.error();
  return "ok paired=" + std::to_string(judged.value().size());
}

// The outcome holds either a turn on the right or an error text on the left, so the side must be
// tested before it is read. A failure shows as "3. <title> failed: <error>".
std::string renderSeedScenarioAttempt(const SeedScenarioAttempt& attempt) {
  if (attempt.seedAttemptOutcome.isRight()) return renderSeedScenarioTurn(attempt.seedAttemptOutcome.rightValue());
  const SeedScenario& s = attempt.seedAttemptScenario;
  return std::to_string(s.scenarioNumber) + ". " + s.scenarioTitle + " failed: " + attempt.seedAttemptOutcome.leftValue();
}

// The anti score is printed as it is, although it lowers the points: structure=4 signal=3
// coalescence=2 anti=1 goes with points=8.
std::string renderMechanicalScore(const std::vector<SeedScenarioTurn>& turns) {
  return "points=" + std::to_string(seedMechanicalPoints(turns)) + " structure=" +
         std::to_string(seedStructureScore(turns)) + " signal=" + std::to_string(seedSignalScore(turns)) +
         " coalescence=" + std::to_string(seedCoalescenceScore(turns)) + " anti=" + std::to_string(seedAntiScore(turns));
}

std::string renderSeedLeaderboardRow(const SeedLeaderboardRow& row) {
  return "  " + row.label + " total=" + std::to_string(leaderboardTotal(row)) +
         " mechanical=" + std::to_string(row.mechanicalPoints) + " soft=" + std::to_string(row.softPoints);
}

std::vector<std::string> renderSeedLeaderboardRows(const std::vector<SeedScenarioTurn>& shallow,
                                                   const std::vector<SeedScenarioTurn>& deep,
                                                   const std::vector<SeedSoftAssessment>& assessments) {
  std::vector<std::string> lines;
  // The row labels are for display, while "shallow" and "deep" are the names matched against the
  // winners. On equal totals the shallow row stays first, because it is listed first here.
  for (const auto& row : sortLeaderboardRows({
           {"shallow-submit-job", seedMechanicalPoints(shallow), seedSoftPoints("shallow", assessments)},
           {"deep-submit-job", seedMechanicalPoints(deep), seedSoftPoints("deep", assessments)},
       }))
    lines.push_back(renderSeedLeaderboardRow(row));
  return lines;
}

std::string renderSeedAttemptBlock(const std::vector<SeedScenarioAttempt>& attempts) {
  std::string out;
  for (const auto& a : attempts) out += renderSeedScenarioAttempt(a) + "\n";
  return out;
}

// Turns over attempts: two turns out of three attempts read "2/3".
std::string renderCompletedCount(const std::vector<SeedScenarioAttempt>& attempts) {
  return std::to_string(attemptTurns(attempts).size()) + "/" + std::to_string(attempts.size());
}

std::string renderSeedSoftTranscript(const std::vector<SeedSoftAssessment>& assessments) {
  std::string out;
  for (const auto& a : assessments) out += renderSeedSoftAssessment(a) + "\n";
  return out;
}

std::string renderSeedLeaderboardSoftAttempts(const std::vector<SeedScenarioAttempt>& shallow,
                                              const std::vector<SeedScenarioAttempt>& deep,
                                              const SeedSoftResult& judged) {
  const auto shallowTurns = attemptTurns(shallow);
  const auto deepTurns = attemptTurns(deep);
  // Stands in for the assessments when the judging failed, and must live as long as the reference
  // below. Both sides then get 0 soft points and are ranked on mechanical points alone.
  const std::vector<SeedSoftAssessment> none;
  const std::vector<SeedSoftAssessment>& assessments = judged ? judged.value() : none;
  std::string rankings;
  for (const auto& line : renderSeedLeaderboardRows(shallowTurns, deepTurns, assessments)) rankings += line + "\n";
  std::string out;
  const auto item = [&out](const std::string& text) { out += text + "\n"; };
  item("workboard-leaderboard: seed-level-2-soft");
  item("challenge: seed-level-2");
  item("competition: shallow-submit-job vs deep-submit-job");
  // Looks at the attempts only: a failed judging can still read "complete" and shows up in the
  // soft-error line instead.
  item(std::string("status: ") + (allAttemptsOk(shallow) && allAttemptsOk(deep) ? "complete" : "partial"));
  item("scoring: total = structure + signal + coalescence - anti + soft-points; soft win=3 tie=1 loss=0");
  item("rankings:");
  // The block already ends each line with a line feed and item adds another, so a blank line
  // closes the section. The attempt blocks and the transcript end the same way; an empty block
  // leaves just the blank line.
  item(rankings);
  item("mechanical:");
  item("  shallow-submit-job: " + renderMechanicalScore(shallowTurns));
  item("  deep-submit-job: " + renderMechanicalScore(deepTurns));
  item("soft:");
  item("  " + renderSoftWinnerSummary(assessments));
  if (!judged) item("  soft-error: " + judged.error());
  item("attempts:");
  item("  shallow-completed: " + renderCompletedCount(shallow));
  item("  deep-completed: " + renderCompletedCount(deep));
  item("shallow-attempts:");
  item(renderSeedAttemptBlock(shallow));
  item("deep-attempts:");
  item(renderSeedAttemptBlock(deep));
  item("soft-transcript:");
  item(renderSeedSoftTranscript(assessments));
  return out;
}

}  // namespace frobbits::seeds
