/*
 * Tests how an accepted bounty workflow is advanced by its manager and then recorded or settled.
 * Workflows are stored directly in the state a test needs, and a callback takes the place of the
 * step that would continue them, so no stage is really run. Each test then compares the report
 * with what is left in bounty-attempts.tsv and in the wallets. The profiles are seeded from the
 * catalogue, which is where the starting balances come from.
 */
#include "frobbits/challenges/implement.hpp"

#include <gtest/gtest.h>

#include "text_counts.hpp"

#include "frobbits/catalog.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::challenges {
namespace {

using workflow::AccelerateWorkflow;
using workflow::WorkflowState;

using corvane::testing::occurrences;

class BountyImplement : public frobbits::testing::EvaluationRootTest {
 protected:
  // A constructor cannot use the ASSERT macros, because they return a value-less result from the
  // function, so a failed seeding is only reported here.
  BountyImplement() { EXPECT_TRUE(workboard::seedOperatorProfilesFromCatalog().ok()); }

  // A bounty workflow of the manager's firm, stored in the given state.
  AccelerateWorkflow planned(const std::string& manager, WorkflowState state,
                             const std::string& bountyId = "bounty-json-lines-001") {
    // The bounty id must be one the catalogue knows, because the lookup is dereferenced at once.
    auto made = workflow::createBountyWorkflow(*lookupVadireBounty(bountyId), manager, "ref", "hash");
    EXPECT_TRUE(made) << made.error();
    auto wf = made.value();
    // Overwriting the state after creation allows a completed workflow without any work done. The
    // revision carries the manager's name so that a row in the ledger can be traced to its
    // workflow.
    wf.workflowState = state;
    wf.workflowCurrentRevision = "rev-" + manager;
    EXPECT_TRUE(workflow::store::storeWorkflow(wf).ok());
    return wf;
  }

  // Gives the workflow's stages these provider calls and evidence references, in order.
  void stages(const AccelerateWorkflow& wf, const std::vector<std::pair<std::int64_t, std::string>>& values) {
    // Starts from the stages the workflow was created with and changes only two fields. Asking for
    // more values than there are stages fails, since resizing would otherwise add blank ones.
    auto rows = workflow::store::stagesForWorkflow(wf.workflowId).value();
    ASSERT_GE(rows.size(), values.size());
    rows.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      rows[i].stageProviderCalls = values[i].first;
      rows[i].stageEvidenceRef = values[i].second;
    }
    ASSERT_TRUE(workflow::store::storeWorkflowStages(wf.workflowId, rows).ok());
  }

  std::string run(const std::string& id, const std::string& manager) {
    // The callback notes the workflow id and returns a fixed text, which the report must contain.
    // It leaves the stored state alone, so the state given to planned() decides between recording
    // and settling.
    return challengeAccelerateImplementWith(id, manager, CompileTarget{},
                                            [this](const CompileTarget&, const std::string& workflowId) {
                                              advanced.push_back(workflowId);
                                              return std::string("continued: ") + workflowId + "\n";
                                            });
  }

  std::int64_t wallet(const std::string& name) const {
    for (const auto& p : workboard::readOperatorProfiles().value())
      if (p.operatorName == name) return p.operatorWallet;
    // Stands for an unknown name, so a missing profile cannot be mistaken for an empty wallet.
    return -1;
  }

  // Members are set up before the constructor's body runs, so the clock is already fixed while the
  // profiles are seeded.
  frobbits::testing::FixedClock clock{"2026-12-27T10:00:00Z"};
  // The workflow ids handed to the callback, in order; empty means that nothing was advanced.
  std::vector<std::string> advanced;
};

TEST_F(BountyImplement, RefusalsAdvanceNothing) {
  const auto wf = planned("ledger", WorkflowState::WorkflowPending);
  const std::string none = "challenge-accelerate-implement: no accepted workflow\nerror: ";
  const std::string tail = "\nplanning is not regenerated; run challenge-accelerate-run explicitly";
  struct Case {
    std::string id, manager, out;
  };
  // A bounty id is looked up together with the firm of the caller, so "loner" fails for want of a
  // firm and "quartz" because accelerate-lab has no workflow for it. A workflow id is found
  // directly, and then only the exact manager name passes: "Ledger" is refused although "ledger"
  // accepted it.
  const Case cases[] = {
      {"bounty-json-lines-001", "wrench",
       "challenge-accelerate-implement: only the accepting firm manager may advance this workflow: ledger"},
      {wf.workflowId, "Ledger",
       "challenge-accelerate-implement: only the accepting firm manager may advance this workflow: ledger"},
      {"bounty-json-lines-001", "loner", none + "manager is not attached to a firm: loner" + tail},
      {"workflow-nope", "ledger", none + "workflow not found: workflow-nope" + tail},
      {"bounty-yaml-parser-001", "ledger",
       none + "no accepted workflow for bounty bounty-yaml-parser-001 and firm ledger-and-sons" + tail},
      {"bounty-json-lines-001", "quartz",
       none + "no accepted workflow for bounty bounty-json-lines-001 and firm accelerate-lab" + tail},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.id, c.manager), c.out) << c.id << " " << c.manager;
  EXPECT_TRUE(advanced.empty());
  // A refusal must not even create the ledger.
  EXPECT_EQ(file("bounty-attempts.tsv"), "<missing>");
}

TEST_F(BountyImplement, AnUnfinishedWorkflowLeavesOneRowPerRun) {
  const auto wf = planned("ledger", WorkflowState::WorkflowRunning);
  // The calls add up to 2 + 3 = 5, and the empty second reference leaves "early.txt" as the latest
  // evidence.
  stages(wf, {{2, "early.txt"}, {3, ""}});
  const std::string report = run("bounty-json-lines-001", "ledger");
  EXPECT_EQ(report,
            "challenge-accelerate-implement: running\nworkflow-id: " + wf.workflowId +
                "\nbounty: bounty-json-lines-001\nfirm: ledger-and-sons\nmanager: ledger\n"
                "settlement: not-settled; reward=0\ncontinued: " + wf.workflowId + "\n\n");
  EXPECT_EQ(advanced, std::vector<std::string>{wf.workflowId});
  (void)run(wf.workflowId, "ledger");
  const auto rows = file("bounty-attempts.tsv");
  // Both runs leave the same row, whether started by bounty id or by workflow id: unfinished work
  // is appended each time and not deduplicated. The leading line break ties the match to the start
  // of a row.
  EXPECT_EQ(occurrences(rows, "\nbounty-json-lines-001\tledger\trunning\t5\t0\t0\tnone\tearly.txt\trev-ledger\t"), 2u)
      << rows;
  EXPECT_EQ(wallet("ledger"), 160);
}

TEST_F(BountyImplement, CompletedWorkflowsAreSettledInPlacementOrder) {
  const auto first = planned("ledger", WorkflowState::WorkflowCompleted);
  // 1 + 4 + 2 = 7 calls, and "b.txt" is the last reference that is not empty; both values appear
  // in the row checked at the end.
  stages(first, {{1, "a.txt"}, {4, "b.txt"}, {2, ""}});
  const auto second = planned("quartz", WorkflowState::WorkflowCompleted);
  const auto third = planned("arbiter", WorkflowState::WorkflowCompleted);
  stages(third, {{0, ""}});
  struct Case {
    const AccelerateWorkflow* wf;
    std::string manager, settlement;
    std::int64_t wallet;
  };
  // The order matters, since each case builds on the settlements before it. The first completion
  // pays 90 and lifts "ledger" from 160 to 250, the second pays 25, the third is accepted without
  // pay, and a repeated run changes no wallet.
  const Case cases[] = {
      {&first, "ledger", "winner; reward=90", 250},
      {&first, "ledger", "already-settled; reward=0", 250},
      {&second, "quartz", "runner-up; reward=25", 170},
      {&third, "arbiter", "accepted; reward=0", 240},
      {&second, "quartz", "already-settled; reward=0", 170},
  };
  for (const auto& c : cases) {
    const auto report = run(c.wf->workflowId, c.manager);
    EXPECT_NE(report.find("challenge-accelerate-implement: completed\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nsettlement: " + c.settlement + "\n"), std::string::npos) << report;
    EXPECT_EQ(wallet(c.manager), c.wallet) << c.manager;
  }
  const auto rows = file("bounty-attempts.tsv");
  // Five runs but three rows, because a run that finds the bounty already settled for its manager
  // adds none.
  EXPECT_EQ(occurrences(rows, "\tcompleted\t"), 3u) << rows;
  // Every stage's calls count; the last stage with evidence names it.
  EXPECT_NE(rows.find("bounty-json-lines-001\tledger\tcompleted\t7\t0\t90\twinner\tb.txt\trev-ledger\t"),
            std::string::npos)
      << rows;
  EXPECT_NE(rows.find("\tarbiter\tcompleted\t0\t0\t0\taccepted\tnone\trev-arbiter\t"), std::string::npos) << rows;
}

TEST_F(BountyImplement, OnlyABountysOwnWorkflowIsSettled) {
  // A development workflow of a workboard job that shares a bounty's id, and a programme's.
  auto dev = workflow::createAcceptedWorkflow("development", "bounty-json-lines-001", *lookupFirm("ledger-and-sons"),
                                              "ledger", "r", "h", {"A"}, "clean build");
  ASSERT_TRUE(dev) << dev.error();
  auto program = workflow::createAcceptedWorkflow("program", "tidy-up", *lookupFirm("ledger-and-sons"), "ledger",
                                                  "r", "h", {"A"}, "clean build");
  ASSERT_TRUE(program) << program.error();
  for (auto wf : {dev.value(), program.value()}) {
    wf.workflowState = WorkflowState::WorkflowCompleted;
    ASSERT_TRUE(workflow::store::storeWorkflow(wf).ok());
    // The refusal comes after the workflow was advanced, and it replaces the whole report.
    EXPECT_EQ(run(wf.workflowId, "ledger"),
              "challenge-accelerate-implement: workflow source is not a settleable bounty");
  }
  EXPECT_EQ(advanced.size(), 2u);  // advanced all the same
  EXPECT_EQ(file("bounty-attempts.tsv"), "<missing>");
  EXPECT_EQ(wallet("ledger"), 160);
}

TEST(BountyImplementText, LatestEvidenceAndSettlement) {
  const auto stage = [](std::string ref) {
    workflow::WorkflowStage s;
    s.stageEvidenceRef = std::move(ref);
    return s;
  };
  // No stages and stages without evidence give the same "none".
  EXPECT_EQ(latestEvidence({}), "none");
  EXPECT_EQ(latestEvidence({stage(""), stage("")}), "none");
  EXPECT_EQ(latestEvidence({stage("a"), stage("b"), stage("")}), "b");
  EXPECT_EQ(renderSettlement("winner", -5), "winner; reward=-5");
}

}  // namespace
}  // namespace frobbits::challenges
