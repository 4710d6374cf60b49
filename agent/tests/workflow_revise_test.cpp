/*
 * Tests the replacement of a workflow's unverified stages by a new plan version.
 * reviseWorkflowPlan keeps verified stages, marks the others superseded, appends a new chain of
 * pending stages, and records a plan row and one transition for each newly superseded stage. The
 * pure helpers choose the objectives and the bounty that describe a revision.
 * reviseWorkflowThroughPallex puts checks on the manager and the stage in front, and its tests end
 * either at a refusal or at the unavailable Pallex.
 */
#include "frobbits/workflow/revise.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "frobbits/catalog.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::workflow {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using SS = StageState;

const std::string kStamp = "2026-12-27T10:00:00Z";
const std::string kReason = "accepted plan revision replaced an unverified stage";

WorkflowStage stageOf(std::string id, std::int64_t order, SS state, std::string objective = "") {
  // The stamp "earlier" set below differs from the fixed clock, so a test can tell a stage that
  // was rewritten from one left alone.
  WorkflowStage s;
  s.stageWorkflowId = "W";
  s.stagePlanVersion = 1;
  s.stageId = std::move(id);
  s.stageOrder = order;
  s.stageState = state;
  // Reads s.stageId because id has already been moved from at this point.
  s.stageObjective = objective.empty() ? "objective of " + s.stageId : std::move(objective);
  s.stageMaxAttempts = 2;
  s.stageUpdatedAt = "earlier";
  return s;
}

// Starts as failed, so that the return to pending after a revision is visible.
AccelerateWorkflow workflowW(std::int64_t version = 1) {
  return AccelerateWorkflow{"W", "development", "job-7", "ledger-and-sons", "ledger", version,
                            WorkflowState::WorkflowFailed, "unstarted", "rev", "2026-01-01T00:00:00Z", "u"};
}

class PlanRevision : public frobbits::testing::EvaluationRootTest {
 protected:
  frobbits::testing::FixedClock clock{kStamp};
  // The namespace store stays reachable inside a method of the same name, because lookup before ::
  // ignores functions. A failed ASSERT_TRUE leaves this helper only, and the calling test runs on.
  void store(const AccelerateWorkflow& w, const std::vector<WorkflowStage>& stages) {
    ASSERT_TRUE(store::storeWorkflow(w));
    ASSERT_TRUE(store::storeWorkflowStages(w.workflowId, stages));
  }
  // Gives one text per stage in stored order, such as "W-v2-stage-1@2:pending" for id, order and
  // state.
  Texts idsAndOrders() {
    Texts out;
    for (const auto& s : store::stagesForWorkflow("W").value())
      out.push_back(s.stageId + "@" + std::to_string(s.stageOrder) + ":" + renderStageState(s.stageState));
    return out;
  }
};

TEST_F(PlanRevision, WorkedExample) {
  auto failed = stageOf("W-v1-stage-2", 2, SS::StageFailed);
  failed.stageAssignedOperator = "wrench";
  failed.stageEvidenceRef = "ev-2";
  failed.stageResultRevision = "r-2";
  store(workflowW(), {stageOf("W-v1-stage-1", 1, SS::StageVerified), failed, stageOf("W-v1-stage-3", 3, SS::StagePending)});
  const auto revised = reviseWorkflowPlan("W", "ctx-ref", "ctx-hash", "fail-ref", {"A", "B"});
  ASSERT_TRUE(revised) << revised.error();
  EXPECT_EQ(revised.value().workflowPlanVersion, 2);
  EXPECT_EQ(revised.value().workflowState, WorkflowState::WorkflowPending);
  EXPECT_EQ(revised.value().workflowUpdatedAt, kStamp);
  EXPECT_EQ(revised.value().workflowCurrentRevision, "rev");
  EXPECT_EQ(store::workflowById("W").value(), revised.value());

  // One verified stage is kept, so the new orders start at 1 + 1 = 2. They repeat the orders of
  // the superseded stages, which stay in the ledger; the ids differ because they carry the new
  // version.
  EXPECT_EQ(idsAndOrders(), (Texts{"W-v1-stage-1@1:verified", "W-v1-stage-2@2:superseded", "W-v1-stage-3@3:superseded",
                                   "W-v2-stage-1@2:pending", "W-v2-stage-2@3:pending"}));
  const auto stages = store::stagesForWorkflow("W").value();
  // Superseding changes the state and the stamp but keeps the operator, so the record of who
  // worked on the stage survives.
  EXPECT_EQ(stages[1].stageAssignedOperator, "wrench");
  EXPECT_EQ(stages[1].stageUpdatedAt, kStamp);
  EXPECT_EQ(stages[3].stageObjective, "A");
  EXPECT_EQ(stages[3].stageDependencies, Texts{"W-v1-stage-1"});
  EXPECT_EQ(stages[3].stageCapabilities, (Texts{"haskell", "closed-loop"}));
  EXPECT_EQ(stages[4].stageDependencies, Texts{"W-v2-stage-1"});
  EXPECT_EQ(stages[4].stageCapabilities, (Texts{"haskell", "closed-loop", "verification"}));
  EXPECT_EQ(stages[4].stageVerification, "Veyrin vaziroz succeeds after governed landing; replanned stage verification");
  EXPECT_EQ(stages[4].stagePlanVersion, 2);

  // Each transition carries the stage's former state, operator, evidence and revision. The
  // verified stage gets none.
  EXPECT_EQ(store::readWorkflowTransitions().value(),
            (std::vector<WorkflowTransition>{
                store::newTransition("W", "W-v1-stage-2", "failed", "superseded", "wrench", kReason, "ev-2", "r-2"),
                store::newTransition("W", "W-v1-stage-3", "pending", "superseded", "", kReason, "", "")}));
  // Version 2 names version 1 as the one it replaces and stores the failure reference given by the
  // caller.
  EXPECT_EQ(store::readWorkflowPlans().value(),
            (std::vector<WorkflowPlan>{{"W", 2, 1, "accepted", "ctx-ref", "ctx-hash", "fail-ref", kStamp}}));
}

// New orders start at the number of verified stages plus one, not after the greatest order. In the
// third case two verified stages give 3, although c already has order 3. Stages are stored with
// verified ones first, then superseded ones, then replacements, which is why c comes before b
// there.
TEST_F(PlanRevision, ObjectivesOrdersAndAnchors) {
  const struct {
    std::vector<WorkflowStage> stages;
    Texts objectives;
    Texts after;
    std::size_t transitions;
  } cases[] = {
      // No objectives: the superseded stages' objectives again.
      {{stageOf("a", 1, SS::StageLanded, "x"), stageOf("b", 2, SS::StageBlocked, "y")},
       {},
       {"a@1:superseded", "b@2:superseded", "W-v2-stage-1@1:pending", "W-v2-stage-2@2:pending"},
       2},
      // Nothing to supersede and no objectives: only the version rises.
      {{stageOf("a", 1, SS::StageVerified)}, {}, {"a@1:verified"}, 0},
      // Two verified stages of orders 1 and 3: replacements start at order 3.
      {{stageOf("a", 1, SS::StageVerified), stageOf("b", 2, SS::StageFailed), stageOf("c", 3, SS::StageVerified)},
       {"n"},
       {"a@1:verified", "c@3:verified", "b@2:superseded", "W-v2-stage-1@3:pending"},
       1},
      // An earlier superseded stage keeps its stamp and gets no second transition.
      {{stageOf("old", 1, SS::StageSuperseded), stageOf("b", 1, SS::StageAvailable)},
       {"n"},
       {"old@1:superseded", "b@1:superseded", "W-v2-stage-1@1:pending"},
       1},
  };
  for (const auto& c : cases) {
    // Each case starts without stages and with the workflow back at version 1, so new ids begin
    // with W-v2 every time.
    ASSERT_TRUE(store::storeWorkflowStages("W", {}));
    store(workflowW(), c.stages);
    // Transitions pile up over the cases, so each case counts its own by difference.
    const std::size_t before = store::readWorkflowTransitions().value().size();
    ASSERT_TRUE(reviseWorkflowPlan("W", "r", "h", "", c.objectives));
    EXPECT_EQ(idsAndOrders(), c.after);
    EXPECT_EQ(store::readWorkflowTransitions().value().size() - before, c.transitions);
  }
  // The first replacement depends on the verified stage of the greatest order; none without one.
  const auto last = store::stagesForWorkflow("W").value();
  EXPECT_TRUE(last.back().stageDependencies.empty());
  EXPECT_EQ(last[0].stageUpdatedAt, "earlier");
  // One plan row per case, including the case that created no stages.
  EXPECT_EQ(store::readWorkflowPlans().value().size(), 4u);
}

TEST_F(PlanRevision, UnknownWorkflowWritesNothing) {
  EXPECT_EQ(reviseWorkflowPlan("nope", "r", "h", "", {"a"}).error(), "workflow not found: nope");
  EXPECT_TRUE(store::readWorkflowPlans().value().empty());
}

TEST(RevisionRequest, ObjectivesAndBounty) {
  auto failed = stageOf("f", 2, SS::StageFailed, "fix it");
  failed.stageFailureContext = "Main.hs:3: error";
  const std::vector<WorkflowStage> stages = {
      stageOf("late", 3, SS::StagePending, "later"), failed, stageOf("early", 1, SS::StagePending, "before"),
      stageOf("old", 2, SS::StageSuperseded, "old"), stageOf("twin", 2, SS::StageAssigned, "twin"),
      stageOf("done", 4, SS::StageVerified, "done")};
  // Keeps stages from the failed one's order onwards and drops superseded and verified ones, so
  // "before" of order 1 is left out. Results go by order, and "fix it" and "twin", both of order
  // 2, keep their input order. The failure context is added to the failed stage's own objective
  // alone.
  EXPECT_EQ(revisionObjectives(stages, failed),
            (Texts{"fix it; revise using compiler evidence: Main.hs:3: error", "twin", "later"}));
  auto plain = failed;
  plain.stageFailureContext.clear();
  EXPECT_EQ(revisionObjectives({plain}, plain), Texts{"fix it"});

  // A workflow that does not come from a bounty gets a made-up bounty naming its source; one that
  // does gets the catalogue entry itself.
  const auto built = revisionBounty(workflowW());
  EXPECT_EQ(built.bountyId, "job-7");
  EXPECT_EQ(built.bountyPrompt, "Revise failed stages for development:job-7");
  EXPECT_EQ(built.bountyAcceptance, "every replacement stage has a bounded verification condition");
  auto bountyWorkflow = workflowW();
  bountyWorkflow.workflowSourceKind = "bounty";
  bountyWorkflow.workflowSourceId = "bounty-yaml-parser-001";
  EXPECT_EQ(revisionBounty(bountyWorkflow), *lookupVadireBounty("bounty-yaml-parser-001"));
}

TEST_F(PlanRevision, CommandRefusalsInCheckOrder) {
  store(workflowW(), {stageOf("W-s1", 1, SS::StageFailed), stageOf("W-s2", 2, SS::StageRunning)});
  auto profiles = seedAgents();
  // Changes ledger in the local list and rewrites the whole roster, so each call fully replaces
  // the rank and tools set before.
  auto setLedger = [&](Rank rank, Texts tools) {
    for (auto& p : profiles)
      if (p.operatorName == "ledger") {
        p.operatorRank = rank;
        p.operatorTools = std::move(tools);
      }
    ASSERT_TRUE(workboard::writeOperatorProfiles(profiles));
  };
  setLedger(Rank::Vadire, {"pallex", "accelerate"});
  // Only this opening is compared. Reaching it means that the manager and stage checks have
  // passed.
  const std::string pallexMissing = "workflow-revise: Pallex unavailable\nerror: ";
  EXPECT_EQ(reviseWorkflowThroughPallex("nope", "W-s1", "ledger", "r"),
            "workflow-revise: unavailable\nerror: workflow not found: nope");
  EXPECT_EQ(reviseWorkflowThroughPallex("W", "W-s1", "Ledger", "r"),
            "workflow-revise: only the owning manager may revise: ledger");
  EXPECT_EQ(reviseWorkflowThroughPallex("W", "W-s2", "ledger", "r"), "workflow-revise: stage must be failed or blocked");
  // An unknown stage id gets the same answer as a stage in the wrong state.
  EXPECT_EQ(reviseWorkflowThroughPallex("W", "other", "ledger", "r"), "workflow-revise: stage must be failed or blocked");
  // With the tool, an unreadable inventory is never read.
  fs::create_directories(root() / "powerup-inventory.tsv");
  EXPECT_TRUE(reviseWorkflowThroughPallex("W", "W-s1", "ledger", "r").starts_with(pallexMissing));
  // The directory has to go before the next cases, which need the inventory to be absent and then
  // to be a file at this path.
  fs::remove(root() / "powerup-inventory.tsv");

  setLedger(Rank::Frobbit, {"accelerate"});
  EXPECT_EQ(reviseWorkflowThroughPallex("W", "W-s1", "ledger", "r"), "workflow-revise: firm manager must be Vadire");
  setLedger(Rank::Vadire, {"pallex"});
  EXPECT_EQ(reviseWorkflowThroughPallex("W", "W-s1", "ledger", "r"),
            "workflow-revise: manager lacks accelerate tool or accelerate-planner powerup");
  // The powerup stands in for the missing accelerate tool, so the same manager now gets past the
  // check that refused it above.
  world.write(".frobbits-evaluation/powerup-inventory.tsv",
              "operator\tpowerup\tcost\tpurchased-at\nledger\taccelerate-planner\t9\t" + kStamp + "\n");
  EXPECT_TRUE(reviseWorkflowThroughPallex("W", "W-s1", "ledger", "r").starts_with(pallexMissing));

  profiles.erase(std::remove_if(profiles.begin(), profiles.end(),
                                [](const FrobbitOperator& p) { return p.operatorName == "ledger"; }),
                 profiles.end());
  ASSERT_TRUE(workboard::writeOperatorProfiles(profiles));
  EXPECT_EQ(reviseWorkflowThroughPallex("W", "W-s1", "ledger", "r"),
            "workflow-revise: manager unavailable\nerror: agent not found: ledger");
  // After every refusal the stage is still failed and no plan row exists, so neither a refused
  // request nor an unavailable Pallex changes the workflow.
  EXPECT_EQ(store::stagesForWorkflow("W").value().at(0).stageState, SS::StageFailed);
  EXPECT_TRUE(store::readWorkflowPlans().value().empty());
}

}  // namespace
}  // namespace frobbits::workflow
