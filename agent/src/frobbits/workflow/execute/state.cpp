/*
 * Turns a stage's change of state into stored data and works out which stage may run next. Both
 * storing functions work on copies under a single stamp: they build the new stage list, derive the
 * workflow's state from that list, and hand workflow, list and transitions to storeStageChange
 * together. The arguments keep their old values, so a caller must carry on with what is returned.
 * A sweep has to run before nextAvailableStage can see stages that a fresh verification has
 * unblocked.
 */
#include "frobbits/workflow/execute/state.hpp"

#include <algorithm>

#include "frobbits/workflow/store.hpp"
#include "frobbits/workflow/store/codec.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"

namespace frobbits::workflow {

corvane::Result<StageChange> persistStageTransition(const AccelerateWorkflow& workflow,
                                                    const std::vector<WorkflowStage>& stages, const WorkflowStage& stage,
                                                    StageState newState, std::string_view reason,
                                                    std::string_view evidenceRef, std::string_view revision) {
  const std::string stamp = store::currentWorkflowStamp();
  const auto transition =
      store::newTransition(workflow.workflowId, stage.stageId, renderStageState(stage.stageState),
                           renderStageState(newState), stage.stageAssignedOperator, reason, evidenceRef, revision);
  // The copy carries along counters, references or failure text the caller has already set on the
  // stage, so they are stored in the same write as the new state.
  WorkflowStage changed = stage;
  changed.stageState = newState;
  changed.stageUpdatedAt = stamp;
  // The replacement comes before deriveWorkflowState, which has to see the new state. The list
  // must already hold a row with this id, because replaceStage appends nothing.
  auto list = replaceStage(stages, changed);
  AccelerateWorkflow updated = workflow;
  updated.workflowState = deriveWorkflowState(list);
  if (newState == StageState::StageVerified) updated.workflowCurrentRevision = std::string(revision);
  updated.workflowUpdatedAt = stamp;

  if (auto stored = storeStageChange(updated, list, {transition}); !stored) return corvane::fail(stored.error());
  return StageChange{std::move(updated), std::move(list), std::move(changed)};
}

corvane::Result<std::pair<AccelerateWorkflow, std::vector<WorkflowStage>>> refreshAvailableStages(
    const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages) {
  const std::string stamp = store::currentWorkflowStamp();
  // The ids are gathered from the input once. Opening a stage never verifies it, so one pass is
  // enough: with 1 verified, 2 depending on 1 and 3 on 2, only 2 opens.
  std::vector<std::string> verified;
  for (const auto& s : stages)
    if (s.stageState == StageState::StageVerified) verified.push_back(s.stageId);
  std::vector<WorkflowStage> list;
  list.reserve(stages.size());
  std::vector<WorkflowTransition> transitions;
  for (const auto& s : stages) {
    list.push_back(makeAvailable(stamp, verified, s));
    if (list.back().stageState != s.stageState) transitions.push_back(availabilityTransition({s, list.back()}));
  }
  AccelerateWorkflow updated = workflow;
  updated.workflowState = deriveWorkflowState(list);
  updated.workflowUpdatedAt = stamp;

  if (auto stored = storeStageChange(updated, list, transitions); !stored) return corvane::fail(stored.error());
  return std::pair{std::move(updated), std::move(list)};
}

std::vector<WorkflowStage> replaceStage(std::vector<WorkflowStage> stages, const WorkflowStage& stage) {
  for (auto& s : stages)
    if (s.stageId == stage.stageId) s = stage;
  return stages;
}

WorkflowStage makeAvailable(std::string_view stamp, const std::vector<std::string>& verifiedStageIds,
                            const WorkflowStage& stage) {
  if (stage.stageState != StageState::StagePending) return stage;
  // One unverified dependency keeps the stage pending. An empty dependency list passes straight
  // through, which is how the first stage of a new plan opens.
  for (const auto& dependency : stage.stageDependencies)
    if (std::find(verifiedStageIds.begin(), verifiedStageIds.end(), dependency) == verifiedStageIds.end())
      return stage;
  WorkflowStage available = stage;
  available.stageState = StageState::StageAvailable;
  available.stageUpdatedAt = std::string(stamp);
  return available;
}

WorkflowTransition availabilityTransition(const std::pair<WorkflowStage, WorkflowStage>& change) {
  const auto& [before, after] = change;
  return store::newTransition(before.stageWorkflowId, before.stageId, renderStageState(before.stageState),
                              renderStageState(after.stageState), "", "all stage dependencies are verified", "",
                              after.stageInputRevision);
}

std::optional<WorkflowStage> nextAvailableStage(const std::vector<WorkflowStage>& stages) {
  const WorkflowStage* best = nullptr;
  // Only the state is looked at, not the dependencies. The strict comparison keeps the earlier
  // entry on a tie, so orders 3, 1, 1 pick the second entry.
  for (const auto& s : stages)
    if (s.stageState == StageState::StageAvailable && (!best || s.stageOrder < best->stageOrder)) best = &s;
  if (!best) return std::nullopt;
  return *best;
}

}  // namespace frobbits::workflow
