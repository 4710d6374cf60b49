#include "frobbits/workflow/revise.hpp"

#include <algorithm>

#include "frobbits/workflow/execute/state.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store/current.hpp"

namespace frobbits::workflow {

std::string reassignWorkflowStage(std::string_view workflowId, std::string_view stageId, std::string_view manager) {
  const auto workflow = store::workflowById(workflowId);
  const auto allStages = store::readWorkflowStages();
  if (!workflow) return "workflow-reassign: " + workflow.error();
  if (!allStages) return "workflow-reassign: " + allStages.error();
  const AccelerateWorkflow& w = workflow.value();
  if (w.workflowManager != manager) return "workflow-reassign: only the owning manager may reassign: " + w.workflowManager;
  std::vector<WorkflowStage> stages;
  for (const auto& s : allStages.value())
    if (s.stageWorkflowId == w.workflowId) stages.push_back(s);
  const auto target = std::find_if(stages.begin(), stages.end(), [&](const WorkflowStage& s) {
    return s.stageId == stageId && (s.stageState == StageState::StageAssigned || s.stageState == StageState::StageBlocked ||
                                    s.stageState == StageState::StageFailed);
  });
  if (target == stages.end()) return "workflow-reassign: stage is not reassignable";
  if (target->stageAttemptCount >= target->stageMaxAttempts)
    return "workflow-reassign: retry policy exhausted; replan or add a corrective stage";
  WorkflowStage cleared = *target;
  cleared.stageAssignedOperator.clear();
  const auto changed = persistStageTransition(w, replaceStage(stages, cleared), cleared, StageState::StageAvailable,
                                              "manager requested governed reassignment", cleared.stageEvidenceRef,
                                              w.workflowCurrentRevision);
  if (!changed) return "workflow-reassign: persistence failed\nerror: " + changed.error();
  return "workflow-reassign: available\n" + workflowSummary(changed.value().workflow, changed.value().stages);
}

}  // namespace frobbits::workflow
