#pragma once
// Frobbits.Workflow.Execute.State: how workflow execution records a stage's change of state.
// One stored change stamps the stage, derives the workflow's state again, rewrites the workflow
// and its stage rows and appends one transition; the availability sweep opens every pending
// stage whose dependencies are all verified. Every write is attempted; the first failure comes
// back and none of the new values.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow {

// The workflow, its whole stage list (all plan versions, in stored order) and the changed stage.
struct StageChange {
  AccelerateWorkflow workflow;
  std::vector<WorkflowStage> stages;
  WorkflowStage stage;
};

// Stores `stage` (still carrying its old state) in `newState`: the transition runs from its old
// state name to the new one under its operator; the workflow's revision becomes `revision` only
// when the new state is verified.
corvane::Result<StageChange> persistStageTransition(const AccelerateWorkflow& workflow,
                                                    const std::vector<WorkflowStage>& stages, const WorkflowStage& stage,
                                                    StageState newState, std::string_view reason,
                                                    std::string_view evidenceRef, std::string_view revision);

// The sweep: every pending stage whose dependencies are all verified in the list as passed
// becomes available, each with a transition "all stage dependencies are verified"; the workflow
// and its stages are stored even when nothing changed.
corvane::Result<std::pair<AccelerateWorkflow, std::vector<WorkflowStage>>> refreshAvailableStages(
    const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages);

// Every stage with the given stage's id replaced by it; nothing is appended.
std::vector<WorkflowStage> replaceStage(std::vector<WorkflowStage> stages, const WorkflowStage& stage);
// A pending stage whose every dependency is in `verifiedStageIds`, made available at the stamp;
// any other stage unchanged.
WorkflowStage makeAvailable(std::string_view stamp, const std::vector<std::string>& verifiedStageIds,
                            const WorkflowStage& stage);
// The transition of one availability change (before, after).
WorkflowTransition availabilityTransition(const std::pair<WorkflowStage, WorkflowStage>& change);
// The available stage of the smallest order, the first in the list among equals.
std::optional<WorkflowStage> nextAvailableStage(const std::vector<WorkflowStage>& stages);

}  // namespace frobbits::workflow
