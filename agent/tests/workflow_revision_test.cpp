/*
 * Checks that revising a workflow's plan keeps its verified stages, turns the unfinished ones into
 * superseded rows and appends replacements under the next plan version. The fixture creates a
 * workflow, then overwrites its stage states in the ledger, so a test can start from a failed,
 * blocked or landed stage without running anything. Results are judged by the returned workflow
 * and by reading the stage, transition and plan ledgers back. Workflows of one test share these
 * ledgers, so stages are filtered by workflow id, and transitions are filtered or counted as a
 * difference.
 */
#include <gtest/gtest.h>

#include "frobbits/firms.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::workflow {
namespace {

using Texts = std::vector<std::string>;
const std::string kStamp = "2026-12-27T10:00:00Z";

class PlanRevision : public frobbits::testing::EvaluationRootTest {
 protected:
  // A workflow of three stages, each given its state (and the second an operator).
  AccelerateWorkflow workflowWith(const std::vector<StageState>& states, const Texts& objectives = {"x", "y", "z"}) {
    // The number goes up before use, giving job-1, job-2 and so on, so the workflows made by the
    // table loop differ in their source.
    const auto created = createAcceptedWorkflow("development", "job-" + std::to_string(++n_), *lookupFirm("ledger-and-sons"),
                                                "ledger", "ref", "hash", objectives, "clean build");
    // EXPECT, because gtest's fatal assertions can only be used in functions returning void, and
    // this one returns a workflow.
    EXPECT_TRUE(created) << created.error();
    auto stages = stagesOf(created->workflowId);
    // Stops at the shorter list: stages beyond the given states keep the state they were created
    // with.
    for (std::size_t i = 0; i < stages.size() && i < states.size(); ++i) stages[i].stageState = states[i];
    if (stages.size() > 1) stages[1].stageAssignedOperator = "wrench";
    // Storing replaces all rows of this workflow, so the vector must hold every stage, not just
    // the edited ones.
    EXPECT_TRUE(store::storeWorkflowStages(created->workflowId, stages).ok());
    // This is the value from creation; it does not reflect the stage states written above.
    return created.value();
  }
  // Ledger order is kept, and the tests depend on it when they index stages by position.
  static std::vector<WorkflowStage> stagesOf(const std::string& id) {
    std::vector<WorkflowStage> out;
    for (const auto& s : store::readWorkflowStages().value())
      if (s.stageWorkflowId == id) out.push_back(s);
    return out;
  }
  static Texts ids(const std::vector<WorkflowStage>& stages) {
    Texts out;
    for (const auto& s : stages) out.push_back(s.stageId);
    return out;
  }
  frobbits::testing::FixedClock clock_{kStamp};
  int n_ = 0;
};

TEST_F(PlanRevision, WorkedExample) {
  const auto w = workflowWith({StageState::StageVerified, StageState::StageFailed, StageState::StagePending});
  const std::string id = w.workflowId;
  const auto revised = reviseWorkflowPlan(id, "ctx", "h", "fail-ref", {"A", "B"});
  ASSERT_TRUE(revised) << revised.error();
  EXPECT_EQ(revised->workflowPlanVersion, 2);
  EXPECT_EQ(revised->workflowState, WorkflowState::WorkflowPending);
  EXPECT_EQ(store::workflowById(id).value(), revised.value());

  const auto stages = stagesOf(id);
  // New ids count from 1 again under v2, while the order goes on after the kept stage: v2-stage-1
  // has order 2 and v2-stage-2 has order 3.
  EXPECT_EQ(ids(stages), (Texts{id + "-v1-stage-1", id + "-v1-stage-2", id + "-v1-stage-3", id + "-v2-stage-1",
                                id + "-v2-stage-2"}));
  EXPECT_EQ(stages[1].stageState, StageState::StageSuperseded);
  // Superseding changes the state but leaves the operator on the row as a record.
  EXPECT_EQ(stages[1].stageAssignedOperator, "wrench");
  EXPECT_EQ(stages[2].stageState, StageState::StageSuperseded);
  EXPECT_EQ(stages[3].stageOrder, 2);
  EXPECT_EQ(stages[3].stageObjective, "A");
  // The first replacement depends on the verified stage of the old plan, which ties the two
  // versions together; the next one depends on its predecessor.
  EXPECT_EQ(stages[3].stageDependencies, Texts{id + "-v1-stage-1"});
  EXPECT_EQ(stages[4].stageOrder, 3);
  EXPECT_EQ(stages[4].stageDependencies, Texts{id + "-v2-stage-1"});
  EXPECT_EQ(stages[4].stageCapabilities.back(), "verification");
  EXPECT_EQ(stages[3].stageVerification, "Veyrin vaziroz succeeds after governed landing; replanned stage verification");

  std::vector<WorkflowTransition> transitions;
  for (const auto& t : store::readWorkflowTransitions().value())
    if (t.transitionWorkflowId == id) transitions.push_back(t);
  // One transition for each superseded stage, none for the kept stage or the replacements. Fatal,
  // because the lines below index both entries.
  ASSERT_EQ(transitions.size(), 2u);
  EXPECT_EQ(transitions[0].transitionFrom, "failed");
  EXPECT_EQ(transitions[0].transitionOperator, "wrench");
  EXPECT_EQ(transitions[1].transitionFrom, "pending");
  // Stage 3 never had an operator, so its transition carries an empty one, where stage 2 carries
  // wrench.
  EXPECT_EQ(transitions[1].transitionOperator, "");
  EXPECT_EQ(transitions[1].transitionTo, "superseded");
  EXPECT_EQ(transitions[1].transitionReason, "accepted plan revision replaced an unverified stage");

  const auto plans = store::readWorkflowPlans().value();
  // The three texts passed to the revision land in the plan row in the same order, beside the new
  // version 2 and the version 1 it replaced.
  EXPECT_EQ(plans.back(), (WorkflowPlan{id, 2, 1, "accepted", "ctx", "h", "fail-ref", kStamp}));
}

TEST_F(PlanRevision, Cases) {
  using S = StageState;
  // Each row starts from a fresh three-stage workflow with objectives x, y and z. An empty
  // objectives list asks for the superseded stages' own objectives again, so failed y and blocked
  // z come back as y and z.
  const struct {
    const char* name;
    std::vector<StageState> states;
    Texts objectives;
    Texts replacementObjectives;
    // Numbering starts at the count of verified stages plus one, not after the highest verified
    // order: with orders 1 and 3 verified the count is 2, so the replacements get 3 and 4.
    std::vector<std::int64_t> orders;
    Texts firstDependencySuffix;  // the anchor's id after the workflow id
    // Counts the stages that were neither verified nor superseded beforehand; a landed stage is
    // one of them, an already superseded one is not.
    std::size_t transitions;
  } cases[] = {
      {"no objectives repeat the superseded ones", {S::StageVerified, S::StageFailed, S::StageBlocked}, {}, {"y", "z"},
       {2, 3}, {"-v1-stage-1"}, 2},
      {"no verified stage", {S::StageFailed, S::StagePending, S::StagePending}, {"A"}, {"A"}, {1}, {}, 3},
      {"verified orders 1 and 3", {S::StageVerified, S::StageFailed, S::StageVerified}, {"A", "B"}, {"A", "B"}, {3, 4},
       {"-v1-stage-3"}, 1},
      {"a landed stage is superseded", {S::StageVerified, S::StageLanded, S::StageVerified}, {}, {"y"}, {3},
       {"-v1-stage-3"}, 1},
      {"an earlier superseded stage stays", {S::StageVerified, S::StageSuperseded, S::StageVerified}, {}, {}, {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto w = workflowWith(c.states);
    const auto before = stagesOf(w.workflowId);
    // The cases run on one root and the ledger keeps growing, so only the difference counts.
    const std::size_t transitionsBefore = store::readWorkflowTransitions().value().size();
    ASSERT_TRUE(reviseWorkflowPlan(w.workflowId, "r", "h", "f", c.objectives).ok());
    const auto after = stagesOf(w.workflowId);
    std::vector<WorkflowStage> replacements;
    // Old rows keep plan version 1 even when superseded, so version 2 picks out the replacements.
    for (const auto& s : after)
      if (s.stagePlanVersion == 2) replacements.push_back(s);
    Texts objectives;
    std::vector<std::int64_t> orders;
    for (const auto& s : replacements) {
      objectives.push_back(s.stageObjective);
      orders.push_back(s.stageOrder);
    }
    EXPECT_EQ(objectives, c.replacementObjectives);
    EXPECT_EQ(orders, c.orders);
    // The last case replaces nothing, and index 0 would then be out of range.
    if (!replacements.empty()) {
      Texts expected;
      for (const auto& suffix : c.firstDependencySuffix) expected.push_back(w.workflowId + suffix);
      EXPECT_EQ(replacements[0].stageDependencies, expected);
    }
    EXPECT_EQ(store::readWorkflowTransitions().value().size() - transitionsBefore, c.transitions);
    // Kept stages first, unchanged; then the newly superseded; then the replacements.
    std::size_t i = 0;
    // The index i runs on through all three groups, so this checks the order of the rows as well
    // as their content.
    for (const auto& s : before)
      if (s.stageState == S::StageVerified || s.stageState == S::StageSuperseded) {
        EXPECT_EQ(after[i++], s);
      }
    for (const auto& s : before)
      if (s.stageState != S::StageVerified && s.stageState != S::StageSuperseded) {
        EXPECT_EQ(after[i].stageId, s.stageId);
        // Only this second check moves i on, so both look at the same row.
        EXPECT_EQ(after[i++].stageState, S::StageSuperseded);
      }
    // By now i equals the number of old stages; what remains must be the replacements alone.
    EXPECT_EQ(after.size() - i, replacements.size());
  }
}

// With its one stage verified and no objectives given, the revision adds no stage, yet it still
// records a plan row and moves the workflow to version 2.
TEST_F(PlanRevision, NothingToSupersedeStillRaisesTheVersion) {
  const auto w = workflowWith({StageState::StageVerified}, {"x"});
  const auto revised = reviseWorkflowPlan(w.workflowId, "r", "h", "f", {});
  ASSERT_TRUE(revised);
  EXPECT_EQ(revised->workflowPlanVersion, 2);
  EXPECT_EQ(stagesOf(w.workflowId).size(), 1u);
  EXPECT_EQ(store::readWorkflowPlans().value().back().planVersion, 2);
  EXPECT_EQ(reviseWorkflowPlan("workflow-none", "r", "h", "f", {}).error(), "workflow not found: workflow-none");
}

}  // namespace
}  // namespace frobbits::workflow
