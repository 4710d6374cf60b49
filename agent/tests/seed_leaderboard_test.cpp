/*
 * Checks how scenario attempts from two sides, shallow and deep, and a judge's verdicts become
 * points, ranked rows and text reports. Small builders make turns, attempts and verdicts on the
 * level two catalogue; attemptTurns leaves out the failed attempts, and the turns that remain are
 * scored and rendered. Mechanical points come from turns and soft points from verdicts, so a
 * failed judge costs a side its soft points and nothing else. Some expectations fix the whole text
 * of a report and others only pieces of it, including the blank lines between sections.
 */
#include <gtest/gtest.h>

#include <string>

#include "frobbits/catalog/seeds.hpp"
#include "frobbits/seeds/attempts.hpp"
#include "frobbits/seeds/render2.hpp"
#include "frobbits/text.hpp"

namespace frobbits::seeds {
namespace {

using catalog::seedLevel2;
using Outcome = Either<std::string, SeedScenarioTurn>;

// The scenario argument is an index from 0, while the report text counts from 1: index 3 gives
// "report 4". The index is not checked, so it must stay below the size of the catalogue. The three
// numbers are the signal, coalescence and anti hits, in that order.
SeedScenarioTurn turnOf(std::size_t scenario, bool ok, std::int64_t g, std::int64_t c, std::int64_t a) {
  return SeedScenarioTurn{seedLevel2()[scenario], "report " + std::to_string(scenario + 1), ok, g, c, a, {}};
}
SeedScenarioAttempt good(const SeedScenarioTurn& t) {
  return SeedScenarioAttempt{t.scenarioTurnScenario, Outcome::right(t)};
}
// A failed attempt keeps its scenario beside the error, so a report can still print the scenario's
// number and title.
SeedScenarioAttempt bad(std::size_t scenario, const std::string& error) {
  return SeedScenarioAttempt{seedLevel2()[scenario], Outcome::left(error)};
}
// The text holds "winner:" before the name, so a test can search a report for it to see whether
// verdict text got in.
SeedSoftAssessment verdict(std::size_t scenario, const std::string& winner) {
  return SeedSoftAssessment{seedLevel2()[scenario], "winner: " + winner, winner};
}

// The worked example: shallow 6 structured, 10/4/2 hits = 18; deep 6 structured, 12/6/1 = 23.
std::vector<SeedScenarioAttempt> exampleSide(bool deep) {
  // Names ending in d are the deep side. A structured turn gives one point and anti hits are taken
  // away, so shallow is 6 + 10 + 4 - 2 = 18 and deep is 6 + 12 + 6 - 1 = 23.
  const std::int64_t g[] = {2, 2, 2, 2, 1, 1}, gd[] = {2, 2, 2, 2, 2, 2};
  const std::int64_t c[] = {1, 1, 1, 1, 0, 0}, cd[] = {1, 1, 1, 1, 1, 1};
  const std::int64_t a[] = {1, 1, 0, 0, 0, 0}, ad[] = {1, 0, 0, 0, 0, 0};
  std::vector<SeedScenarioAttempt> out;
  for (std::size_t i = 0; i < 6; ++i)
    out.push_back(good(deep ? turnOf(i, true, gd[i], cd[i], ad[i]) : turnOf(i, true, g[i], c[i], a[i])));
  return out;
}
// Four wins for deep, one tie and one unknown: deep gets 4 * 3 + 1 = 13 soft points, and shallow
// gets 1 from the tie.
std::vector<SeedSoftAssessment> exampleVerdicts() {
  return {verdict(0, "deep"), verdict(1, "deep"), verdict(2, "deep"),
          verdict(3, "deep"), verdict(4, "tie"),  verdict(5, "unknown")};
}

TEST(SeedPoints, WorkedExample) {
  const auto shallow = attemptTurns(exampleSide(false));
  const auto deep = attemptTurns(exampleSide(true));
  EXPECT_EQ(seedMechanicalPoints(shallow), 18);
  EXPECT_EQ(seedMechanicalPoints(deep), 23);
  EXPECT_EQ(seedSoftPoints("deep", exampleVerdicts()), 13);
  EXPECT_EQ(seedSoftPoints("shallow", exampleVerdicts()), 1);
  // Rows come back sorted by total, not in argument order: 23 + 13 = 36 puts deep above shallow's
  // 18 + 1 = 19.
  EXPECT_EQ(renderSeedLeaderboardRows(shallow, deep, exampleVerdicts()),
            (std::vector<std::string>{"  deep-submit-job total=36 mechanical=23 soft=13",
                                      "  shallow-submit-job total=19 mechanical=18 soft=1"}));
  const std::string report = renderSeedLeaderboardSoftAttempts(exampleSide(false), exampleSide(true), exampleVerdicts());
  EXPECT_NE(report.find("rankings:\n  deep-submit-job total=36 mechanical=23 soft=13\n"
                        "  shallow-submit-job total=19 mechanical=18 soft=1\n\nmechanical:\n"),
            std::string::npos)
      << report;
}

TEST(SeedPoints, VerdictPoints) {
  // Names are compared exactly, so "Deep" gives deep nothing. The last case fixes the order of the
  // checks: a side itself called "tie" gets 3 for a win before the tie rule could give it 1.
  const struct {
    const char* side;
    const char* winner;
    std::int64_t points;
  } cases[] = {
      {"deep", "deep", 3},     {"shallow", "deep", 0}, {"deep", "Deep", 0},    {"deep", "tie", 1},
      {"shallow", "tie", 1},   {"deep", "unknown", 0}, {"shallow", "unknown", 0}, {"tie", "tie", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(softAssessmentPoints(c.side, c.winner), c.points) << c.side << " " << c.winner;
  EXPECT_EQ(seedSoftPoints("deep", {}), 0);
}

TEST(SeedPoints, Ranking) {
  using Rows = std::vector<SeedLeaderboardRow>;
  // Both totals are 5, and the rows keep their given order, although deep would come first by
  // name.
  EXPECT_EQ(sortLeaderboardRows(Rows{{"shallow-submit-job", 5, 0}, {"deep-submit-job", 2, 3}}),
            (Rows{{"shallow-submit-job", 5, 0}, {"deep-submit-job", 2, 3}}));
  // Totals are 1, 1, 2, 1, -2 and 0. Rows a, b and d tie on 1 and must keep that order, so the
  // sort has to be stable. Row b also shows that a soft point weighs the same as a mechanical one.
  EXPECT_EQ(sortLeaderboardRows(Rows{{"a", 1, 0}, {"b", 0, 1}, {"c", 2, 0}, {"d", 1, 0}, {"e", -2, 0}, {"f", 0, 0}}),
            (Rows{{"c", 2, 0}, {"a", 1, 0}, {"b", 0, 1}, {"d", 1, 0}, {"f", 0, 0}, {"e", -2, 0}}));
  EXPECT_TRUE(sortLeaderboardRows({}).empty());

  // A side with anti hits alone goes negative and ranks after a total of 0.
  const std::vector<SeedScenarioTurn> negative = {turnOf(0, false, 0, 0, 2)};
  // The anti count is printed as a plain 2 and subtracted only within the points: 0 + 0 + 0 - 2 =
  // -2.
  EXPECT_EQ(renderMechanicalScore(negative), "points=-2 structure=0 signal=0 coalescence=0 anti=2");
  EXPECT_EQ(renderSeedLeaderboardRows({}, negative, {}),
            (std::vector<std::string>{"  shallow-submit-job total=0 mechanical=0 soft=0",
                                      "  deep-submit-job total=-2 mechanical=-2 soft=0"}));
}

TEST(SeedPoints, PairsAndFailedAttempts) {
  // Index 0 appears twice on each side, index 1 only in shallow and index 2 only in deep, so
  // pairing by scenario gives 2 * 2 = 4 pairs. The third shallow turn is not structured and is
  // paired all the same.
  const std::vector<SeedScenarioTurn> shallow = {turnOf(0, true, 0, 0, 0), turnOf(1, true, 1, 0, 0),
                                                 turnOf(0, false, 0, 0, 0)};
  const std::vector<SeedScenarioTurn> deep = {turnOf(0, true, 1, 0, 0), turnOf(2, true, 0, 0, 0),
                                              turnOf(0, true, 2, 0, 0)};
  const auto pairs = matchingSeedPairs(shallow, deep);
  // Ends the test on a wrong count, because the checks below index up to pairs[3].
  ASSERT_EQ(pairs.size(), 4u);
  // Shallow order, then deep order: (s0,d0) (s0,d2) (s2,d0) (s2,d2).
  EXPECT_EQ(pairs[0].first, shallow[0]);
  EXPECT_EQ(pairs[0].second, deep[0]);
  EXPECT_EQ(pairs[1].second, deep[2]);
  EXPECT_EQ(pairs[2].first, shallow[2]);
  EXPECT_EQ(pairs[3].second, deep[2]);

  // Scenario 2 failed on the deep side: no pair for it, the shallow turn still scores.
  const std::vector<SeedScenarioAttempt> s = {good(turnOf(0, true, 1, 0, 0)), good(turnOf(1, true, 2, 1, 0))};
  const std::vector<SeedScenarioAttempt> d = {good(turnOf(0, true, 0, 0, 0)), bad(1, "deep-submit-job: x")};
  EXPECT_TRUE(allAttemptsOk(s));
  EXPECT_FALSE(allAttemptsOk(d));
  // With no attempts nothing has failed, which agrees with the "status: complete" of the empty
  // report below.
  EXPECT_TRUE(allAttemptsOk({}));
  EXPECT_EQ(matchingSeedPairs(attemptTurns(s), attemptTurns(d)).size(), 1u);
  // The first turn gives 1 + 1 and the second 1 + 2 + 1, so the sum is 2 + 4 = 6.
  EXPECT_EQ(seedMechanicalPoints(attemptTurns(s)), 6);
  EXPECT_EQ(seedMechanicalPoints({}), 0);
}

TEST(SeedLeaderboardReport, NoAttempts) {
  // The last argument is a result that can also hold a failure, so the typed empty list stands for
  // a judge that succeeded with no verdicts.
  const std::string report = renderSeedLeaderboardSoftAttempts({}, {}, std::vector<SeedSoftAssessment>{});
  // Compares the whole text, so wording, order and blank lines are all fixed. Both totals are 0,
  // and the tie leaves shallow first. The attempt sections and the transcript keep their heading
  // and one blank line when empty.
  EXPECT_EQ(report,
            "workboard-leaderboard: seed-level-2-soft\n"
            "challenge: seed-level-2\n"
            "competition: shallow-submit-job vs deep-submit-job\n"
            "status: complete\n"
            "scoring: total = structure + signal + coalescence - anti + soft-points; soft win=3 tie=1 loss=0\n"
            "rankings:\n"
            "  shallow-submit-job total=0 mechanical=0 soft=0\n"
            "  deep-submit-job total=0 mechanical=0 soft=0\n"
            "\n"
            "mechanical:\n"
            "  shallow-submit-job: points=0 structure=0 signal=0 coalescence=0 anti=0\n"
            "  deep-submit-job: points=0 structure=0 signal=0 coalescence=0 anti=0\n"
            "soft:\n"
            "  deep=0 shallow=0 tie=0 unknown=0\n"
            "attempts:\n"
            "  shallow-completed: 0/0\n"
            "  deep-completed: 0/0\n"
            "shallow-attempts:\n"
            "\n"
            "deep-attempts:\n"
            "\n"
            "soft-transcript:\n"
            "\n");
}

TEST(SeedLeaderboardReport, AttemptBlocksAndPartialStatus) {
  // Each side fails a different scenario, so both complete 1 of 2 and no scenario has a turn on
  // both sides.
  const std::vector<SeedScenarioAttempt> shallow = {bad(0, "shallow-submit-job: down"), good(turnOf(1, true, 1, 0, 0))};
  const std::vector<SeedScenarioAttempt> deep = {good(turnOf(0, true, 0, 0, 0)), bad(1, "deep-submit-job: gone")};
  // Index 0 is printed as 1, then come the title and the stored error, which already carries the
  // side's label.
  EXPECT_EQ(renderSeedScenarioAttempt(shallow[0]), "1. budgeted route selection failed: shallow-submit-job: down");
  const std::string report = renderSeedLeaderboardSoftAttempts(shallow, deep, std::vector<SeedSoftAssessment>{});
  EXPECT_NE(report.find("\nstatus: partial\n"), std::string::npos);
  EXPECT_NE(report.find("\n  shallow-completed: 1/2\n  deep-completed: 1/2\n"), std::string::npos);
  // A failed attempt's line is followed directly by the next attempt; a turn block by an empty line.
  EXPECT_NE(report.find("shallow-attempts:\n1. budgeted route selection failed: shallow-submit-job: down\n" +
                        renderSeedScenarioTurn(turnOf(1, true, 1, 0, 0)) + "\n\ndeep-attempts:\n" +
                        renderSeedScenarioTurn(turnOf(0, true, 0, 0, 0)) +
                        "\n2. conflicting arithmetic reports failed: deep-submit-job: gone\n\nsoft-transcript:\n"),
            std::string::npos)
      << report;
  EXPECT_TRUE(report.ends_with("soft-transcript:\n\n"));
  // No verdicts were given, so no line may hold verdict text. Going line by line makes a failure
  // print the line that broke the rule.
  for (const auto& line : blockLines(report)) EXPECT_EQ(line.find("winner:"), std::string::npos) << line;
}

TEST(SeedLeaderboardReport, AFailedJudgeIsShownAndScoresNothing) {
  const std::string judged = renderSeedLeaderboardSoftAttempts(exampleSide(false), exampleSide(true), exampleVerdicts());
  const std::string failed =
      renderSeedLeaderboardSoftAttempts(exampleSide(false), exampleSide(true), corvane::fail("pallex submit-job failed: x"));
  EXPECT_EQ(judged.find("soft-error"), std::string::npos);
  EXPECT_NE(failed.find("\nsoft:\n  deep=0 shallow=0 tie=0 unknown=0\n  soft-error: pallex submit-job failed: x\n"
                        "attempts:\n"),
            std::string::npos)
      << failed;
  // Without soft points the totals fall back to the mechanical 23 and 18, and deep still leads.
  EXPECT_NE(failed.find("  deep-submit-job total=23 mechanical=23 soft=0\n  shallow-submit-job total=18 mechanical=18 "
                        "soft=0\n"),
            std::string::npos);
  EXPECT_TRUE(failed.ends_with("soft-transcript:\n\n"));
  // The status follows the attempts: all twelve succeeded, so a failed judge leaves it complete.
  EXPECT_NE(failed.find("\nstatus: complete\n"), std::string::npos);
  EXPECT_EQ(renderSoftAssessmentStatus(corvane::fail("m")), "failed: m");
  // An empty list of verdicts is a success with 0 pairs, kept apart from a failure.
  EXPECT_EQ(renderSoftAssessmentStatus(std::vector<SeedSoftAssessment>{}), "ok paired=0");
}

TEST(SeedSoftComparison, PartialOrFull) {
  std::vector<SeedScenarioAttempt> deep = exampleSide(true);
  // One failed deep attempt is enough for the partial form; deep then shows 5/6 while shallow
  // stays at 6/6.
  deep[3] = bad(3, "deep-submit-job: refused");
  const std::string partial =
      renderSeedComparisonSoftAttempts(exampleSide(false), deep, std::vector<SeedSoftAssessment>{});
  const auto lines = blockLines(partial);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10),
            (std::vector<std::string>{"seed-compare-level-2-soft: partial", "operator: wemble",
                                      "header: seed-level-2/1", "contract: seed-report/1 + soft-judge/1",
                                      "questions: 6", "shallow-completed: 6/6", "deep-completed: 5/6",
                                      "soft-assessment: ok paired=0",
                                      "soft-winner-summary: deep=0 shallow=0 tie=0 unknown=0", "shallow-attempts:"}));
  // The failed attempt keeps its place as number 4, and its line runs straight into the block of
  // number 5 with no blank line between.
  EXPECT_NE(partial.find("\n4. cerebral branch comparison failed: deep-submit-job: refused\n5. "), std::string::npos);

  // One failed shallow attempt is enough, whatever the deep side holds.
  std::vector<SeedScenarioAttempt> shallow = {bad(0, "s: x")};
  const std::string failedJudge = renderSeedComparisonSoftAttempts(shallow, {}, corvane::fail("judge down"));
  // Given position 0, rfind can match only at the start of the text, so this is a prefix check.
  EXPECT_EQ(failedJudge.rfind("seed-compare-level-2-soft: partial\n", 0), 0u);
  // Completed counts are measured against the attempts passed in, here 0/1 and 0/0, not against
  // the six scenarios of the catalogue.
  EXPECT_NE(failedJudge.find("\nshallow-completed: 0/1\ndeep-completed: 0/0\nsoft-assessment: failed: judge down\n"
                             "soft-winner-summary: deep=0 shallow=0 tie=0 unknown=0\n"),
            std::string::npos);
  EXPECT_TRUE(failedJudge.ends_with("soft-transcript:\n\n"));

  const std::string soft = renderSeedComparisonSoftAttempts(
      {bad(0, "x")}, {}, std::vector<SeedSoftAssessment>{verdict(0, "deep")});
  // The rendered verdict stands between the transcript heading and the closing blank line.
  EXPECT_TRUE(soft.ends_with("soft-transcript:\n" + renderSeedSoftAssessment(verdict(0, "deep")) + "\n\n"));

  // Every attempt a turn: the full comparison, judge result unchanged.
  EXPECT_EQ(renderSeedComparisonSoftAttempts({}, {}, corvane::fail("j")),
            renderSeedComparisonWithSoft({}, {}, corvane::fail("j")));
  // The full form has its own heading, without "soft", and says ok even though the judge failed.
  EXPECT_EQ(renderSeedComparisonSoftAttempts({}, {}, corvane::fail("j")).rfind("seed-compare-level-2: ok\n", 0), 0u);
  // The full renderer takes turns rather than attempts, so both sides are unwrapped before the
  // texts are compared.
  EXPECT_EQ(renderSeedComparisonSoftAttempts(exampleSide(false), exampleSide(true), exampleVerdicts()),
            renderSeedComparisonWithSoft(attemptTurns(exampleSide(false)), attemptTurns(exampleSide(true)),
                                         exampleVerdicts()));
}

}  // namespace
}  // namespace frobbits::seeds
