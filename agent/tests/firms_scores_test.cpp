// Firm scores from the bounty, workflow and stage ledgers, and the two firm reports.
#include <gtest/gtest.h>

#include <filesystem>

#include "frobbits/firms.hpp"
#include "scratch_world.hpp"

namespace frobbits {
namespace {

using bounties::BountyAttempt;
using workflow::AccelerateWorkflow;
using workflow::WorkflowStage;

BountyAttempt attempt(std::string op, std::string status, std::int64_t spend, std::int64_t reward) {
  BountyAttempt a;
  a.attemptBountyId = "b1";
  a.attemptOperator = std::move(op);
  a.attemptStatus = std::move(status);
  a.attemptSpend = spend;
  a.attemptReward = reward;
  return a;
}
AccelerateWorkflow workflowOf(std::string id, std::string firm) {
  AccelerateWorkflow w;
  w.workflowId = std::move(id);
  w.workflowFirmId = std::move(firm);
  return w;
}
WorkflowStage stageOf(std::string workflowId, std::int64_t spend,
                      workflow::StageState state = workflow::StageState::StageVerified) {
  WorkflowStage s;
  s.stageWorkflowId = std::move(workflowId);
  s.stageSpend = spend;
  s.stageState = state;
  return s;
}

struct Ledgers {
  std::vector<BountyAttempt> attempts;
  std::vector<AccelerateWorkflow> workflows;
  std::vector<WorkflowStage> stages;
};

FirmStores storesOf(const Ledgers& l) {
  FirmStores s = realFirmStores();
  s.attempts = [l] { return corvane::Result<std::vector<BountyAttempt>>(l.attempts); };
  s.workflows = [l] { return corvane::Result<std::vector<AccelerateWorkflow>>(l.workflows); };
  s.stages = [l] { return corvane::Result<std::vector<WorkflowStage>>(l.stages); };
  return s;
}

TEST(FirmScores, OneTableOfLedgersGivesTheRankedBoard) {
  testing::EvaluationWorld world;
  Ledgers l;
  // ledger-and-sons: reward 10, spends 4 + 3 + stage 2 (its workflow stands on two rows: once).
  l.attempts = {attempt("wrench", "completed", 4, 10), attempt("patchbit", "Completed", 3, 0),
                // accelerate-lab spends more than it earns.
                attempt("solder", "failed", 9, 1),
                // names of no firm, and a case variant of a member: nothing.
                attempt("newcomer", "completed", 100, 100), attempt("Wrench", "completed", 50, 50)};
  l.workflows = {workflowOf("wf-1", "ledger-and-sons"), workflowOf("wf-1", "ledger-and-sons"),
                 workflowOf("wf-2", "Ledger-And-Sons"), workflowOf("wf-3", "accelerate-lab")};
  l.stages = {stageOf("wf-1", 2, workflow::StageState::StageSuperseded), stageOf("wf-2", 70), stageOf("wf-9", 80),
              stageOf("wf-3", 5, workflow::StageState::StageFailed)};
  const auto ranked = firmsLeaderboardText(storesOf(l));
  EXPECT_EQ(ranked,
            "firms-leaderboard:\n"
            "  ledger-and-sons score=1 revenue=10 spend=9 manager=ledger\n"
            "  arbiter-review-house score=0 revenue=0 spend=0 manager=arbiter\n"
            "  accelerate-lab score=-13 revenue=1 spend=14 manager=quartz\n");
  const auto enriched = enrichFirm(firms()[0], l.attempts, l.workflows, l.stages);
  EXPECT_EQ(enriched.firmCompletedBounties, 1);  // "Completed" is not a completed bounty
}

TEST(FirmScores, EqualScoresKeepTableOrder) {
  testing::EvaluationWorld world;
  Ledgers l;
  l.attempts = {attempt("quartz", "completed", 5, 5), attempt("arbiter", "completed", 1, 1)};
  EXPECT_EQ(firmsLeaderboardText(storesOf(l)),
            "firms-leaderboard:\n"
            "  ledger-and-sons score=0 revenue=0 spend=0 manager=ledger\n"
            "  arbiter-review-house score=0 revenue=1 spend=1 manager=arbiter\n"
            "  accelerate-lab score=0 revenue=5 spend=5 manager=quartz\n");
}

TEST(FirmScores, SumsWrapInsteadOfOverflowing) {
  const std::vector<BountyAttempt> attempts = {attempt("ledger", "completed", INT64_MAX, INT64_MAX),
                                               attempt("ledger", "completed", 2, 2)};
  const auto f = enrichFirm(firms()[0], attempts, {}, {});
  EXPECT_EQ(f.firmRevenue, INT64_MIN + 1);
  EXPECT_EQ(firmScore(f), 0);
}

TEST(FirmsLeaderboard, FreshRootSeedsTheRosterAndCreatesTheWorkflowLedgers) {
  testing::EvaluationWorld world;
  EXPECT_EQ(firmsLeaderboardText(),
            "firms-leaderboard:\n"
            "  ledger-and-sons score=0 revenue=0 spend=0 manager=ledger\n"
            "  arbiter-review-house score=0 revenue=0 spend=0 manager=arbiter\n"
            "  accelerate-lab score=0 revenue=0 spend=0 manager=quartz\n");
  EXPECT_NE(world.evaluationFile("agents.tsv").find("quartz"), std::string::npos);
  EXPECT_EQ(world.evaluationFile("workflows.tsv").find("workflow-id\t"), 0u);
  EXPECT_EQ(world.evaluationFile("workflow-stages.tsv").find("workflow-id\t"), 0u);
  EXPECT_FALSE(std::filesystem::exists(world.evaluationRoot() / "bounty-attempts.tsv"));
}

TEST(FirmsLeaderboard, ReadsTheStoredBountyLedger) {
  testing::EvaluationWorld world;
  world.write(".frobbits-evaluation/bounty-attempts.tsv",
              "bounty-id\toperator\tstatus\tworker-turns\twallet-spend\treward\tplacement\tevidence-ref\t"
              "transcript-hash\tstamp\n"
              "b1\tarbiter\tcompleted\t2\t3\t40\twinner\te\th\ts\n"
              "b2\tarbiter\tcompleted\t2\tx\t40\twinner\te\th\ts\n"   // a spend that does not read
              "b3\tquartz\trunning\t1\t6\te\th\ts\n");                 // legacy row: reward 0
  EXPECT_EQ(firmsLeaderboardText(),
            "firms-leaderboard:\n"
            "  arbiter-review-house score=37 revenue=40 spend=3 manager=arbiter\n"
            "  ledger-and-sons score=0 revenue=0 spend=0 manager=ledger\n"
            "  accelerate-lab score=-6 revenue=0 spend=6 manager=quartz\n");
}

TEST(FirmsLeaderboard, FirstFailedReadInOrderIsReported) {
  testing::EvaluationWorld world;
  const auto failing = [](const char* m) { return [m] { return corvane::fail(m); }; };
  struct Case {
    int failFrom;
    const char* expected;
  } cases[] = {
      {0, "firms-leaderboard: profiles unavailable\nerror: p"},
      {1, "firms-leaderboard: bounty ledger unavailable\nerror: b"},
      {2, "firms-leaderboard: workflow ledger unavailable\nerror: w"},
      {3, "firms-leaderboard: stage ledger unavailable\nerror: s"},
  };
  for (const auto& c : cases) {
    FirmStores s = realFirmStores();
    int reads = 0;
    if (c.failFrom <= 0) s.profiles = [&, f = failing("p")] { ++reads; return corvane::Result<std::vector<FrobbitOperator>>(f()); };
    if (c.failFrom <= 1) s.attempts = [&, f = failing("b")] { ++reads; return corvane::Result<std::vector<BountyAttempt>>(f()); };
    if (c.failFrom <= 2) s.workflows = [&, f = failing("w")] { ++reads; return corvane::Result<std::vector<AccelerateWorkflow>>(f()); };
    s.stages = [&, f = failing("s")] { ++reads; return corvane::Result<std::vector<WorkflowStage>>(f()); };
    EXPECT_EQ(firmsLeaderboardText(s), c.expected);
    EXPECT_EQ(reads, 4 - c.failFrom) << "every read runs before any result is looked at";
  }
}

TEST(FirmsLeaderboard, WithoutConfigurationNamesTheProfiles) {
  testing::ScratchWorld world;
  EXPECT_EQ(firmsLeaderboardText(),
            "firms-leaderboard: profiles unavailable\nerror: frobbit.config not found near executable or working "
            "directory");
}

TEST(FirmsText, ShowsTheStoredTableWhateverTheLedgersHold) {
  testing::EvaluationWorld world;
  world.write(".frobbits-evaluation/bounty-attempts.tsv", "b1\tledger\tcompleted\t1\t1\t90\twinner\te\th\ts\n");
  const auto& text = firmsText();
  EXPECT_EQ(text.find("firms:\n  a firm is a manager"), 0u);
  EXPECT_NE(text.find("  ledger-and-sons:\n    manager: ledger\n    members: [\"patchbit\",\"wrench\"]\n"
                      "    revenue: 0\n    spend: 0\n    completed-bounties: 0\n\n"),
            std::string::npos);
  EXPECT_NE(text.find("  arbiter-review-house:\n    manager: arbiter\n    members: []\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("    members: [\"solder\"]\n    revenue: 0\n    spend: 0\n    completed-bounties: 0\n\n"));
}

}  // namespace
}  // namespace frobbits
