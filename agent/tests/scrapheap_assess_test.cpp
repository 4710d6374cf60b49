#include "frobbits/scrapheap/assess.hpp"

#include <gtest/gtest.h>

#include "frobbits/scrapheap/ledger.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::scrapheap {
namespace {

ScrapActivity row(std::string id, std::string op, std::string status, std::int64_t reward) {
  return {std::move(id), std::move(op), "scrapheap-fluid-timestep-001", std::move(status), 1, reward, "e", "h",
          "2026-12-27T08:00:00Z"};
}

TEST(ScrapStanding, LatestRowAndStandingLine) {
  const std::vector<ScrapActivity> rows = {row("x", "a", "assembled", 0), row("y", "b", "assembled", 0),
                                           row("x", "a", "awarded", 80)};
  EXPECT_EQ(latestActivity("x", rows)->activityStatus, "awarded");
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
  EXPECT_EQ(assessmentResult("awarded", a, challenge, judge, 7, 2, 80, 89, corvane::success(), "", "landed: ok"),
            head + "museum-exhibit: complete\n\nlanded: ok\n");
  EXPECT_EQ(assessmentResult("awarded", a, challenge, judge, 7, 2, 80, 89, corvane::fail("full"), "SCORE: 7\n", "l"),
            head + "museum-exhibit: failed: full\nSCORE: 7\n\nl\n");
}

class ScrapLeaderboard : public frobbits::testing::EvaluationRootTest {};

TEST_F(ScrapLeaderboard, OnlyPrizeWorthyRowsInLedgerOrder) {
  EXPECT_EQ(scrapheapLeaderboardRoute(), "scrapheap leaderboard:\n");
  const std::string header = "activity-id\toperator\tchallenge\tstatus\tspend\treward\tevidence\thash\tstamp\n";
  const auto line = [](const std::string& id, const std::string& op, const std::string& status, int reward) {
    return id + "\t" + op + "\tc\t" + status + "\t1\t" + std::to_string(reward) + "\te\th\t2026-12-27T08:00:00Z\n";
  };
  world.write(".frobbits-evaluation/scrapheap-activities.tsv",
              header + line("a", "quartz", "assembled", 0) + line("a", "quartz", "awarded", 80) +
                  line("b", "solder", "Awarded", 80) + line("c", "ledger", "noteworthy", 0) +
                  line("a", "quartz", "assessed", 0) + line("d", "x", "award-payout-failed", 0) +
                  line("a", "quartz", "awarded", 80));
  EXPECT_EQ(scrapheapLeaderboardRoute(),
            "scrapheap leaderboard:\n  quartz challenge=c reward=80 status=awarded\n"
            "  ledger challenge=c reward=0 status=noteworthy\n  quartz challenge=c reward=80 status=awarded\n");
}

TEST(ScrapAssessField, ReadsTheFirstLineThatGivesANumber) {
  const std::pair<std::string, std::int64_t> cases[] = {
      {"SCORE: 7", 7},
      {"score:7/10", 7},
      {"Score: 8 (strong)", 8},
      {"SCORE: 12", 10},
      {"SCORE: -3", 0},
      {"SCORE: 0x0A", 10},
      {"SCORE: 0o7", 7},
      {"SCORE: (6)", 6},
      {"SCORE: 99999999999999999999", 10},
      {"SCORE: -99999999999999999999", 0},
      {"SCORE: 7\r", 7},
      {"SCORE: 7.5", 0},
      {"SCORE: 7e1", 0},
      {"SCORE: high", 0},
      {"SCORE : 7", 0},
      {"- SCORE: 7", 0},
      {" SCORE: 7", 0},
      {"SCORE 7", 0},
      {"**SCORE**: 7", 0},
      {"NOVELTY: 9", 0},
      {"", 0},
      {"SCORE: 7.5\nSCORE: 6", 6},
      {"SCORE: 4\nSCORE: 9", 4},
      {"EVIDENCE: fine\nRISKS: none\nscore: 3\n", 3},
  };
  for (const auto& [reply, value] : cases) EXPECT_EQ(parseAssessmentField("SCORE", reply), value) << reply;
  EXPECT_EQ(parseAssessmentField("NOVELTY", "SCORE: 2\nnovelty: 8\n"), 8);
}

TEST(ScrapAssessPrompt, FiveLinesAndTheWholeEvidence) {
  const auto challenge = *lookupScrapChallenge("scrapheap-fluid-timestep-001");
  const std::string prompt = assessmentPrompt(challenge, "line one\nline two\n");
  EXPECT_EQ(prompt, "Independently assess this Scrapheap assembly against the challenge.\n" +
                        challenge.scrapChallengeBrief +
                        "\nReturn exact lines SCORE: 0-10, NOVELTY: 0-10, EVIDENCE: one sentence, and RISKS: one "
                        "sentence.\nNovel losing work may be museum-worthy, but do not inflate novelty.\n"
                        "line one\nline two\n\n");
  EXPECT_EQ(prompt.find(challenge.scrapChallengeId), std::string::npos);
}

class ScrapAssessFinish : public frobbits::testing::EvaluationRootTest {
 protected:
  std::string evaluation(const std::string& name) const {
    const auto text = file(name);
    return text == "<missing>" ? "" : text;
  }
};

// An author without a profile cannot be credited: the verdict row is "award-payout-failed",
// reward 0, and neither an experience row nor an exhibit is written.
TEST_F(ScrapAssessFinish, AFailedCreditLeavesAPayoutFailedRowOnly) {
  const auto challenge = *lookupScrapChallenge("scrapheap-fluid-timestep-001");
  FrobbitOperator judge;
  judge.operatorName = "arbiter";
  auto activity = row("scrap-assembly-x", "ghost", "assembled", 0);
  const auto out = finishAssessment(activity, challenge, judge, 9, "SCORE: 9\nNOVELTY: 9", "");
  EXPECT_TRUE(out.starts_with("scrapheap-assess: award-payout-failed\nactivity-id: scrap-assembly-x\nerror: "
                              "operator not found: ghost\nSCORE: 9\nNOVELTY: 9\nlanded: ok"))
      << out;
  EXPECT_TRUE(out.ends_with("\n\n")) << out;
  const auto rows = readScrapActivities().value();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].activityStatus, "award-payout-failed");
  EXPECT_EQ(rows[0].activityReward, 0);
  EXPECT_EQ(rows[0].activitySpend, 1);
  EXPECT_EQ(rows[0].activityEvidence, "scrap-assembly-x-assessment-transcript.txt");
  EXPECT_EQ(evaluation("academy-experience.tsv").find("scrap-assembly-x"), std::string::npos);
  EXPECT_EQ(evaluation("museum-exhibits.tsv").find("scrap-assembly-x"), std::string::npos);
  // Not final: a prize of 0 needs no credit and leaves the charge's balance.
  EXPECT_EQ(applyReward(activity, 0, 9).value(), 9);
}

// A run that passed the route's gate while another run finished finds the final row under the
// ledger's lock and writes nothing more.
TEST_F(ScrapAssessFinish, AnActivityJudgedMeanwhileIsNotPaidAgain) {
  const auto challenge = *lookupScrapChallenge("scrapheap-fluid-timestep-001");
  FrobbitOperator judge;
  judge.operatorName = "arbiter";
  const auto activity = row("scrap-assembly-y", "ghost", "assembled", 0);
  ASSERT_TRUE(recordScrapActivity("scrap-assembly-y", "ghost", challenge.scrapChallengeId, "awarded", 1, 80, "e", "h").ok());
  EXPECT_EQ(finishAssessment(activity, challenge, judge, 9, "SCORE: 9", ""),
            "scrapheap-assess: already final\nactivity-id: scrap-assembly-y");
  EXPECT_EQ(readScrapActivities().value().size(), 1u);
  EXPECT_EQ(evaluation("operator-assessments.log"), "");
}

}  // namespace
}  // namespace frobbits::scrapheap
