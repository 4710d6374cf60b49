/*
 * Checks the step that changes one stage's state and the sweep that opens stages whose
 * dependencies are met. Both work on values: they take a workflow and a stage list, return updated
 * copies, and write workflow, stages and transitions to the ledgers. The tests therefore compare
 * the returned values with what the store reads back. The last test covers the list helpers, which
 * need no ledger and so use no fixture.
 */
#include "frobbits/workflow/execute/state.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::workflow {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using SS = StageState;

// Shared by the fixture's clock and the expectations, so a changed row can be told from an
// untouched one, whose time is still the old value.
const std::string kStamp = "2026-12-27T10:00:00Z";

AccelerateWorkflow workflow() {
  return AccelerateWorkflow{"W", "development", "j", "ledger-and-sons", "ledger", 1, WorkflowState::WorkflowPending,
                            "unstarted", "rev-0", "2026-01-01T00:00:00Z", "2026-01-01T00:00:00Z"};
}

// "earlier" is not a real time; it only has to differ from the fixed stamp, so that a rewritten
// row is noticed.
WorkflowStage stage(std::string id, SS state, Texts dependencies = {}, std::int64_t order = 1) {
  WorkflowStage s;
  s.stageWorkflowId = "W";
  s.stagePlanVersion = 1;
  s.stageId = std::move(id);
  s.stageOrder = order;
  s.stageDependencies = std::move(dependencies);
  s.stageState = state;
  s.stageMaxAttempts = 2;
  s.stageInputRevision = "in-rev";
  s.stageUpdatedAt = "earlier";
  return s;
}

class StageTransitions : public frobbits::testing::EvaluationRootTest {
 protected:
  frobbits::testing::FixedClock clock{kStamp};
};

TEST_F(StageTransitions, PersistOneChange) {
  auto running = stage("a", SS::StageRunning);
  running.stageAssignedOperator = "wrench";
  const std::vector<WorkflowStage> stages = {running, stage("b", SS::StagePending, {"a"}, 2)};
  // The caller's list is not modified: later calls in this test pass the same list and the same
  // running stage again, and start from the same state.
  const auto changed = persistStageTransition(workflow(), stages, running, SS::StageVerified, "why", "ev", "rev-1");
  ASSERT_TRUE(changed) << changed.error();
  EXPECT_EQ(changed.value().stage.stageState, SS::StageVerified);
  EXPECT_EQ(changed.value().stage.stageUpdatedAt, kStamp);
  EXPECT_EQ(changed.value().workflow.workflowCurrentRevision, "rev-1");
  // The workflow's state is worked out from the stages after the change: with "a" verified and "b"
  // still pending it is pending, and with "a" failed it becomes failed.
  EXPECT_EQ(changed.value().workflow.workflowState, WorkflowState::WorkflowPending);
  EXPECT_EQ(changed.value().workflow.workflowUpdatedAt, kStamp);
  EXPECT_EQ(store::workflowById("W").value(), changed.value().workflow);
  EXPECT_EQ(store::stagesForWorkflow("W").value(), changed.value().stages);
  EXPECT_EQ(store::readWorkflowTransitions().value(),
            std::vector<WorkflowTransition>{store::newTransition("W", "a", "running", "verified", "wrench", "why", "ev",
                                                                 "rev-1")});

  // Verified with an empty revision empties the workflow's; any other state leaves it.
  const auto emptied = persistStageTransition(workflow(), stages, running, SS::StageVerified, "", "", "");
  // An empty revision is not treated as "keep the old one", so a caller that verifies a stage must
  // pass the revision it wants stored.
  EXPECT_EQ(emptied.value().workflow.workflowCurrentRevision, "");
  const auto failed = persistStageTransition(workflow(), stages, running, SS::StageFailed, "", "", "other");
  EXPECT_EQ(failed.value().workflow.workflowCurrentRevision, "rev-0");
  EXPECT_EQ(failed.value().workflow.workflowState, WorkflowState::WorkflowFailed);

  // A stage the list does not hold: the list is stored as it was and the transition still goes in.
  const auto absent = persistStageTransition(workflow(), stages, stage("zz", SS::StagePending), SS::StageBlocked, "", "", "");
  ASSERT_TRUE(absent);
  EXPECT_EQ(absent.value().stages, stages);
  EXPECT_EQ(absent.value().stage.stageState, SS::StageBlocked);
  // One row for each of the four calls above, including the one for the stage that is not in the
  // list.
  EXPECT_EQ(store::readWorkflowTransitions().value().size(), 4u);
}

TEST_F(StageTransitions, FailedWorkflowWriteStillWritesTheRest) {
  // A directory at this path makes the first write fail. The error is returned, but the stage rows
  // and the transition are still written, so a caller cannot take an error to mean that nothing
  // changed.
  fs::create_directories(root() / "workflows.tsv");
  const std::vector<WorkflowStage> stages = {stage("a", SS::StageAssigned)};
  EXPECT_EQ(persistStageTransition(workflow(), stages, stages[0], SS::StageRunning, "", "", "").error(),
            "./.frobbits-evaluation/workflows.tsv: not a regular file");
  EXPECT_EQ(store::stagesForWorkflow("W").value().at(0).stageState, SS::StageRunning);
  EXPECT_EQ(store::readWorkflowTransitions().value().size(), 1u);
}

TEST_F(StageTransitions, AvailabilitySweep) {
  // Only a verified dependency opens a stage. "b" opens because "a" is verified, and "e" opens
  // because it has no dependencies. "c" stays pending, since "b" has just become available and is
  // not verified. "d" stays pending because the superseded "old" does not count as verified.
  const std::vector<WorkflowStage> stages = {
      stage("a", SS::StageVerified),
      stage("b", SS::StagePending, {"a"}, 2),
      stage("c", SS::StagePending, {"b"}, 3),
      stage("old", SS::StageSuperseded),
      stage("d", SS::StagePending, {"a", "old"}, 4),
      stage("e", SS::StagePending, {}, 5),
      stage("f", SS::StageFailed, {}, 6),
  };
  const auto swept = refreshAvailableStages(workflow(), stages);
  ASSERT_TRUE(swept) << swept.error();
  std::vector<SS> states;
  for (const auto& s : swept.value().second) states.push_back(s.stageState);
  EXPECT_EQ(states, (std::vector<SS>{SS::StageVerified, SS::StageAvailable, SS::StagePending, SS::StageSuperseded,
                                     SS::StagePending, SS::StageAvailable, SS::StageFailed}));
  // The workflow is running although "f" has failed, because the sweep left stages that can be
  // worked on.
  EXPECT_EQ(swept.value().first.workflowState, WorkflowState::WorkflowRunning);
  const auto transitions = store::readWorkflowTransitions().value();
  ASSERT_EQ(transitions.size(), 2u);
  // A transition is appended only for a stage that changed, in list order, and it carries the
  // stage's own input revision and not the workflow's.
  EXPECT_EQ(transitions[0], store::newTransition("W", "b", "pending", "available", "",
                                                 "all stage dependencies are verified", "", "in-rev"));
  EXPECT_EQ(transitions[1].transitionStageId, "e");

  // A second sweep changes no stage, appends nothing, but still stores both.
  const auto again = refreshAvailableStages(swept.value().first, swept.value().second);
  ASSERT_TRUE(again);
  EXPECT_EQ(again.value().second, swept.value().second);
  EXPECT_EQ(store::readWorkflowTransitions().value().size(), 2u);
  EXPECT_EQ(store::stagesForWorkflow("W").value(), swept.value().second);
}

TEST(StageTransitionHelpers, ReplaceAndNextAvailable) {
  const std::vector<WorkflowStage> twice = {stage("a", SS::StagePending), stage("b", SS::StagePending),
                                            stage("a", SS::StageFailed)};
  // Every entry with the same id is replaced, not just the first, and an id that is not in the
  // list adds nothing.
  const auto replaced = replaceStage(twice, stage("a", SS::StageVerified));
  EXPECT_EQ(replaced[0].stageState, SS::StageVerified);
  EXPECT_EQ(replaced[1].stageState, SS::StagePending);
  EXPECT_EQ(replaced[2].stageState, SS::StageVerified);
  EXPECT_EQ(replaceStage(twice, stage("x", SS::StageVerified)), twice);

  const std::vector<WorkflowStage> available = {stage("three", SS::StageAvailable, {}, 3),
                                                stage("pending", SS::StagePending, {}, 0),
                                                stage("one-a", SS::StageAvailable, {}, 1),
                                                stage("one-b", SS::StageAvailable, {}, 1)};
  // The lowest order among the available stages wins, and a tie goes to the one that comes first
  // in the list. The pending stage has order 0 and must still be passed over.
  EXPECT_EQ(nextAvailableStage(available)->stageId, "one-a");
  EXPECT_FALSE(nextAvailableStage({stage("p", SS::StagePending)}));
}

}  // namespace
}  // namespace frobbits::workflow
