/*
 * Checks how scrapheap results are reported: the standing of one activity, the text of an
 * assessment, and the leaderboard. The first two work on rows and values built in memory, while
 * the leaderboard reads a ledger file that its test writes into the evaluation folder. An activity
 * may have several ledger rows, and the tests show the difference in treatment: a standing takes
 * the last one, the leaderboard goes row by row.
 */
#include "frobbits/scrapheap/assess.hpp"

#include <gtest/gtest.h>

#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::scrapheap {
namespace {

// Fills the columns these tests don't vary. Spend is 1 and the stamp is the same in the rows built
// here, so nothing can be ordered by time.
ScrapActivity row(std::string id, std::string op, std::string status, std::int64_t reward) {
  return {std::move(id), std::move(op), "scrapheap-fluid-timestep-001", std::move(status), 1, reward, "e", "h",
          "2026-12-27T08:00:00Z"};
}

TEST(ScrapStanding, LatestRowAndStandingLine) {
  const std::vector<ScrapActivity> rows = {row("x", "a", "assembled", 0), row("y", "b", "assembled", 0),
                                           row("x", "a", "awarded", 80)};
  // Both "x" rows carry the same stamp, so the later position in the list decides.
  EXPECT_EQ(latestActivity("x", rows)->activityStatus, "awarded");
  // Ids are compared with letter case; no match gives an empty result, as an empty ledger does.
  EXPECT_FALSE(latestActivity("X", rows));
  EXPECT_FALSE(latestActivity("x", {}));
  EXPECT_EQ(renderStanding(row("x", "quartz", "awarded", 80)),
            "  quartz challenge=scrapheap-fluid-timestep-001 reward=80 status=awarded");
  EXPECT_EQ(renderStanding(row("x", "q", "noteworthy", -3)),
            "  q challenge=scrapheap-fluid-timestep-001 reward=-3 status=noteworthy");
}

TEST(ScrapStanding, AssessmentReportKeepsTheReplyAsItIs) {
  ScrapChallenge challenge;
  challenge.scrapChallengeThreshold = 7;
  FrobbitOperator judge;
  judge.operatorName = "arbiter";
  const auto a = row("x", "quartz", "assembled", 0);
  const std::string head =
      "scrapheap-assess: awarded\nactivity-id: x\njudge: arbiter\nscore: 7/10\nnovelty: 2/10\nthreshold: 7\n"
      "reward: 80\nwallet-after: 89\n";
  // An empty reply still gets its line feed, which leaves the blank line before the landing text.
  EXPECT_EQ(assessmentResult("awarded", a, challenge, judge, 7, 2, 80, 89, corvane::success(), "", "landed: ok"),
            head + "museum-exhibit: complete\n\nlanded: ok\n");
  // A failed exhibit changes its own line but leaves the awarded head as it was. The reply gets a
  // line feed even when it already ends with one, hence the blank line after "SCORE: 7".
  EXPECT_EQ(assessmentResult("awarded", a, challenge, judge, 7, 2, 80, 89, corvane::fail("full"), "SCORE: 7\n", "l"),
            head + "museum-exhibit: failed: full\nSCORE: 7\n\nl\n");
}

class ScrapLeaderboard : public frobbits::testing::EvaluationRootTest {};

TEST_F(ScrapLeaderboard, OnlyPrizeWorthyRowsInLedgerOrder) {
  // A ledger that has not been written yet gives the bare heading, not an error.
  EXPECT_EQ(scrapheapLeaderboardRoute(), "scrapheap leaderboard:\n");
  const std::string header = "activity-id\toperator\tchallenge\tstatus\tspend\treward\tevidence\thash\tstamp\n";
  const auto line = [](const std::string& id, const std::string& op, const std::string& status, int reward) {
    return id + "\t" + op + "\tc\t" + status + "\t1\t" + std::to_string(reward) + "\te\th\t2026-12-27T08:00:00Z\n";
  };
  // Just the exact statuses "awarded" and "noteworthy" are listed; "Awarded" and
  // "award-payout-failed" are not. Rows are not merged by id: the later "assessed" row of "a" does
  // not hide its award, and its second "awarded" row is listed again.
  world.write(".frobbits-evaluation/scrapheap-activities.tsv",
              header + line("a", "quartz", "assembled", 0) + line("a", "quartz", "awarded", 80) +
                  line("b", "solder", "Awarded", 80) + line("c", "ledger", "noteworthy", 0) +
                  line("a", "quartz", "assessed", 0) + line("d", "x", "award-payout-failed", 0) +
                  line("a", "quartz", "awarded", 80));
  EXPECT_EQ(scrapheapLeaderboardRoute(),
            "scrapheap leaderboard:\n  quartz challenge=c reward=80 status=awarded\n"
            "  ledger challenge=c reward=0 status=noteworthy\n  quartz challenge=c reward=80 status=awarded\n");
}

}  // namespace
}  // namespace frobbits::scrapheap
