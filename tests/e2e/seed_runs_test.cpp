// The seed turn runners against the Pallex stand-in, run in this process.
#include <gtest/gtest.h>

#include "frobbits/catalog/seeds.hpp"
#include "frobbits/seeds/runner.hpp"
#include "frobbits/seeds/soft.hpp"
#include "call_log.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

using frobbits::catalog::seedLevel1;
using frobbits::catalog::seedLevel2;

// A complete deep reply: the phase lines make the turn structure pass, "Job A" on the FINAL line
// is the one signal counted, and the provider-calls line after the verdict comes back as the
// turn's gearbox entry.
const std::string kReport =
    "artifact: PHASE-INJECT: a\nINNER-REPORTS: b\nPHASE-COALESCE: c\nFINAL: Job A\nverdict: ok\nprovider-calls: 1\n";

class SeedRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
  }
  std::vector<std::string> pallexCalls() const { return world_.callsOf("pallex"); }
  World world_;
};

TEST_F(SeedRuns, LevelOneRunsEveryQuestionInOrder) {
  // The rule matches on prompt text. The " [" after the number matters: without it the key for
  // question 2 would also fit question 20.
  world_.addReplyRule("pallex", "submit-job", "seed-level-1/1", "Level-1 seed question 2 [",
                      {"artifact: 2. purple\nverdict: ok\n"});
  InWorld in(world_);
  const auto turns = frobbits::seeds::runSeedTurns(seedLevel1());
  ASSERT_TRUE(turns.ok()) << turns.error();
  ASSERT_EQ(turns.value().size(), 20u);
  // The artifact "2. purple" becomes "purple", so the question's own number is stripped from the
  // answer.
  EXPECT_EQ(turns.value()[1].turnAnswer, "purple");
  EXPECT_TRUE(turns.value()[1].turnOk);
  EXPECT_EQ(turns.value()[0].turnAnswer, "submit-job seed-level-1/1 seed-answer/1 done");
  const auto calls = pallexCalls();
  ASSERT_EQ(calls.size(), 20u);
  // Comparing call i with question i proves the order as well as the arguments. The prompt is
  // compared without logged(), which works only while a question prompt holds nothing that the log
  // escapes.
  for (std::size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(calls[i], "submit-job\tmirelant-chat/1\tseed-level-1/1\tseed-answer/1\t2\t-\t" +
                            frobbits::seeds::seedQuestionPrompt(seedLevel1()[i]));
}

TEST_F(SeedRuns, LevelOneStopsAtTheFirstFailure) {
  // This reply has no artifact line, so the turn fails even though no exit code is set, and the
  // reply's text ends up in the error.
  world_.addReplyRule("pallex", "submit-job", "seed-level-1/1", "Level-1 seed question 3 [", {"no answer here\n"});
  InWorld in(world_);
  const auto turns = frobbits::seeds::runSeedTurns(seedLevel1());
  ASSERT_FALSE(turns.ok());
  EXPECT_EQ(turns.error(), "pallex submit-job failed: no answer here");
  // Two good turns plus the failing third; questions 4 to 20 are not sent.
  EXPECT_EQ(pallexCalls().size(), 3u);
}

TEST_F(SeedRuns, ForkedDeepRunKeysOnTheScenario) {
  for (const auto& s : seedLevel2()) {
    const std::string key = "Level-2 seed scenario " + std::to_string(s.scenarioNumber) + " [";
    world_.addReplyRule("pallex", "deep-submit-job", "seed-level-2/1", key,
                        {s.scenarioNumber == 2 ? std::string("refused\n") : kReport});
  }
  InWorld in(world_);
  // Gives one attempt for each scenario, failed or not, so six come back although scenario 2 is
  // refused.
  const auto attempts =
      frobbits::seeds::runSeedScenarioAttemptsWith("deep-submit-job", &frobbit::chatSeedLevel2ViaPallexEval, seedLevel2());
  ASSERT_EQ(attempts.size(), 6u);
  // The first verb is the label put on the attempt; the rest is the runner's own error, which
  // names the verb again.
  EXPECT_EQ(frobbits::seeds::seedAttemptErrors(attempts),
            std::vector<std::string>{"deep-submit-job: pallex deep-submit-job failed: refused"});
  const auto turns = frobbits::seeds::seedAttemptTurns(attempts);
  // Six attempts less the refused one.
  ASSERT_EQ(turns.size(), 5u);
  EXPECT_TRUE(turns[0].scenarioTurnStructureOk);
  EXPECT_EQ(turns[0].scenarioTurnSignalsHit, 1);  // "Job A"
  EXPECT_EQ(turns[0].scenarioTurnGearbox, std::vector<std::string>{"provider-calls: 1"});
  // The folded form runs the six scenarios again and turns the single failure into the error of
  // the whole. The later count of 12 is 6 + 6, so the refusal does not keep the other scenarios
  // from running.
  const auto folded = frobbits::seeds::runSeedScenarios(seedLevel2());
  ASSERT_FALSE(folded.ok());
  EXPECT_EQ(folded.error(), "deep-submit-job: pallex deep-submit-job failed: refused");
  EXPECT_EQ(pallexCalls().size(), 12u);
}

TEST_F(SeedRuns, AStartFailureEndsTheSerialRunsButStaysInItsScenarioWhenForked) {
  // A resolver that cannot be started.
  world_.writeConfig({{"runtime", "no-such-resolver"}, {"pallex-authority", "p"}});
  InWorld in(world_);
  // Failing to start is thrown, not returned as an error result, and the serial runners let it
  // through to the caller.
  EXPECT_ANY_THROW((void)frobbits::seeds::runSeedTurns(seedLevel1()));
  EXPECT_ANY_THROW(frobbits::seeds::runSeedScenarioAttemptsSerialWith(
      "shallow-submit-job", &frobbit::chatSeedLevel2ShallowViaPallexEval, seedLevel2()));
  // The forked runner meets the same failure in each scenario but keeps it as that attempt's
  // error, hence six errors and no throw.
  const auto attempts = frobbits::seeds::runSeedScenarioAttemptsWith(
      "shallow-submit-job", &frobbit::chatSeedLevel2ShallowViaPallexEval, seedLevel2());
  const auto errors = frobbits::seeds::seedAttemptErrors(attempts);
  ASSERT_EQ(errors.size(), 6u);
  for (const auto& e : errors) EXPECT_EQ(e.rfind("shallow-submit-job: ", 0), 0u) << e;
}

// The artifact spans several lines and ends before "verdict:", so the report should run from
// SOFT-ASSESSMENT to the reason line.
std::string judgeReply(const std::string& winner) {
  return "artifact: SOFT-ASSESSMENT:\nwinner: " + winner +
         "\nconfidence: 80\nshallow-score: 5\ndeep-score: 8\nreason: the deep side found the conflict\n"
         "verdict: ok\nprovider-calls: 1\n";
}

// Builds n pairs on the first n level-2 scenarios. The index is unchecked, so n must not exceed
// the six there are. The report text goes into both sides and therefore counts twice in a prompt's
// length.
std::vector<frobbits::seeds::SeedTurnPair> pairs(std::size_t n, const std::string& report = "r") {
  std::vector<frobbits::seeds::SeedTurnPair> out;
  for (std::size_t i = 0; i < n; ++i) {
    frobbits::SeedScenarioTurn shallow{seedLevel2()[i], "shallow " + report, false, 1, 0, 0, {}};
    frobbits::SeedScenarioTurn deep{seedLevel2()[i], "deep " + report, true, 2, 1, 0, {}};
    out.emplace_back(shallow, deep);
  }
  return out;
}

TEST_F(SeedRuns, SoftJudgeRunsEachPairInOrder) {
  // One rule with three replies, handed out in turn: call 1 gets "deep", call 2 "tie", call 3 the
  // blank artifact.
  world_.addReplyRule("pallex", "submit-job", "raw/1", "soft judge",
                      {judgeReply("deep"), judgeReply("tie"), "artifact:   \n \t\nverdict: ok\n"});
  InWorld in(world_);
  const auto p = pairs(3);
  const auto judged = frobbits::seeds::runSeedSoftAssessments(p);
  ASSERT_TRUE(judged.ok()) << judged.error();
  ASSERT_EQ(judged.value().size(), 3u);
  EXPECT_EQ(judged.value()[0].softAssessmentWinner, "deep");
  EXPECT_EQ(judged.value()[0].softAssessmentScenario, seedLevel2()[0]);
  EXPECT_EQ(judged.value()[0].softAssessmentReport.rfind("SOFT-ASSESSMENT:\nwinner: deep\n", 0), 0u);
  EXPECT_TRUE(judged.value()[0].softAssessmentReport.ends_with("reason: the deep side found the conflict"))
      << judged.value()[0].softAssessmentReport;
  EXPECT_EQ(judged.value()[1].softAssessmentWinner, "tie");
  // An artifact of white space alone: an empty report and no verdict.
  EXPECT_EQ(judged.value()[2].softAssessmentReport, "");
  EXPECT_EQ(judged.value()[2].softAssessmentWinner, "unknown");
  const auto calls = pallexCalls();
  ASSERT_EQ(calls.size(), 3u);
  // The judge prompt is passed through logged() because the call log escapes line feeds and tabs.
  EXPECT_EQ(calls[0], "submit-job\tmirelant-chat/1\traw/1\tany/1\t2\t-\t" +
                          logged(frobbits::seeds::seedSoftAssessmentPrompt(p[0].first, p[0].second)));
}

TEST_F(SeedRuns, SoftJudgeStopsAtTheFirstFailure) {
  // The second list holds the exit codes of the replies: the first call exits 0, the second 3.
  world_.addReplyRule("pallex", "submit-job", "raw/1", "soft judge", {judgeReply("deep"), "judge crashed\n"}, {0, 3});
  InWorld in(world_);
  const auto judged = frobbits::seeds::runSeedSoftAssessments(pairs(3));
  ASSERT_FALSE(judged.ok());
  EXPECT_EQ(judged.error().rfind("pallex submit-job failed: pallex exited nonzero: ", 0), 0u) << judged.error();
  EXPECT_NE(judged.error().find("judge crashed"), std::string::npos);
  EXPECT_EQ(pallexCalls().size(), 2u);
}

TEST_F(SeedRuns, AJudgePromptTooLongForOneArgumentFailsWithoutStarting) {
  world_.addReplyRule("pallex", "submit-job", "raw/1", "soft judge", {judgeReply("deep")});
  InWorld in(world_);
  // 200 * 1024 is 204800 bytes for each side, while Linux takes at most 131072 bytes in one
  // argument, its closing NUL included.
  const auto judged = frobbits::seeds::runSeedSoftAssessments(pairs(2, std::string(200 * 1024, 'x')));
  ASSERT_FALSE(judged.ok());
  EXPECT_EQ(judged.error(), "pallex submit-job failed: argument list too long");
  EXPECT_TRUE(pallexCalls().empty());
  // Just under the limit still goes out.
  const auto p = pairs(1);
  // The reports in p are one byte each, so taking off 2 leaves the length of the prompt's constant
  // text.
  const std::size_t fixed = frobbits::seeds::seedSoftAssessmentPrompt(p[0].first, p[0].second).size() - 2;
  // Fills the prompt to 131071 bytes, or 131070 when the division drops a half. If fixed were
  // 1071, each side would get 65000 bytes and the total would be 131071, leaving just the one byte
  // for the NUL.
  const auto fits = frobbits::seeds::runSeedSoftAssessments(pairs(1, std::string((131071 - fixed) / 2, 'y')));
  ASSERT_TRUE(fits.ok()) << fits.error();
  EXPECT_EQ(pallexCalls().size(), 1u);
}

}  // namespace
}  // namespace corvane::e2e
