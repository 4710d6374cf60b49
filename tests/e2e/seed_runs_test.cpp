// The seed turn runners against the Pallex stand-in, run in this process.
#include <gtest/gtest.h>

#include "frobbits/catalog/seeds.hpp"
#include "frobbits/seeds/runner.hpp"
#include "frobbits/seeds/soft.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

using frobbits::catalog::seedLevel1;
using frobbits::catalog::seedLevel2;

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
  world_.addReplyRule("pallex", "submit-job", "seed-level-1/1", "Level-1 seed question 2 [",
                      {"artifact: 2. purple\nverdict: ok\n"});
  InWorld in(world_);
  const auto turns = frobbits::seeds::runSeedTurns(seedLevel1());
  ASSERT_TRUE(turns.ok()) << turns.error();
  ASSERT_EQ(turns.value().size(), 20u);
  EXPECT_EQ(turns.value()[1].turnAnswer, "purple");
  EXPECT_TRUE(turns.value()[1].turnOk);
  EXPECT_EQ(turns.value()[0].turnAnswer, "submit-job seed-level-1/1 seed-answer/1 done");
  const auto calls = pallexCalls();
  ASSERT_EQ(calls.size(), 20u);
  for (std::size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(calls[i], "submit-job\tmirelant-chat/1\tseed-level-1/1\tseed-answer/1\t2\t-\t" +
                            frobbits::seeds::seedQuestionPrompt(seedLevel1()[i]));
}

TEST_F(SeedRuns, LevelOneStopsAtTheFirstFailure) {
  world_.addReplyRule("pallex", "submit-job", "seed-level-1/1", "Level-1 seed question 3 [", {"no answer here\n"});
  InWorld in(world_);
  const auto turns = frobbits::seeds::runSeedTurns(seedLevel1());
  ASSERT_FALSE(turns.ok());
  EXPECT_EQ(turns.error(), "pallex submit-job failed: no answer here");
  EXPECT_EQ(pallexCalls().size(), 3u);
}

TEST_F(SeedRuns, ForkedDeepRunKeysOnTheScenario) {
  for (const auto& s : seedLevel2()) {
    const std::string key = "Level-2 seed scenario " + std::to_string(s.scenarioNumber) + " [";
    world_.addReplyRule("pallex", "deep-submit-job", "seed-level-2/1", key,
                        {s.scenarioNumber == 2 ? std::string("refused\n") : kReport});
  }
  InWorld in(world_);
  const auto attempts =
      frobbits::seeds::runSeedScenarioAttemptsWith("deep-submit-job", &frobbit::chatSeedLevel2ViaPallexEval, seedLevel2());
  ASSERT_EQ(attempts.size(), 6u);
  EXPECT_EQ(frobbits::seeds::seedAttemptErrors(attempts),
            std::vector<std::string>{"deep-submit-job: pallex deep-submit-job failed: refused"});
  const auto turns = frobbits::seeds::seedAttemptTurns(attempts);
  ASSERT_EQ(turns.size(), 5u);
  EXPECT_TRUE(turns[0].scenarioTurnStructureOk);
  EXPECT_EQ(turns[0].scenarioTurnSignalsHit, 1);  // "Job A"
  EXPECT_EQ(turns[0].scenarioTurnGearbox, std::vector<std::string>{"provider-calls: 1"});
  const auto folded = frobbits::seeds::runSeedScenarios(seedLevel2());
  ASSERT_FALSE(folded.ok());
  EXPECT_EQ(folded.error(), "deep-submit-job: pallex deep-submit-job failed: refused");
  EXPECT_EQ(pallexCalls().size(), 12u);
}

TEST_F(SeedRuns, AStartFailureEndsTheSerialRunsButStaysInItsScenarioWhenForked) {
  // A resolver that cannot be started.
  world_.writeConfig({{"runtime", "no-such-resolver"}, {"pallex-authority", "p"}});
  InWorld in(world_);
  EXPECT_ANY_THROW((void)frobbits::seeds::runSeedTurns(seedLevel1()));
  EXPECT_ANY_THROW(frobbits::seeds::runSeedScenarioAttemptsSerialWith(
      "shallow-submit-job", &frobbit::chatSeedLevel2ShallowViaPallexEval, seedLevel2()));
  const auto attempts = frobbits::seeds::runSeedScenarioAttemptsWith(
      "shallow-submit-job", &frobbit::chatSeedLevel2ShallowViaPallexEval, seedLevel2());
  const auto errors = frobbits::seeds::seedAttemptErrors(attempts);
  ASSERT_EQ(errors.size(), 6u);
  for (const auto& e : errors) EXPECT_EQ(e.rfind("shallow-submit-job: ", 0), 0u) << e;
}

}  // namespace
}  // namespace corvane::e2e
