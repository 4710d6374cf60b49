#include "frobbits/workflow/revise.hpp"

#include <algorithm>

#include "frobbit/pallex_client.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/challenges/zuriduraza.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workflow/execute/state.hpp"
#include "frobbits/workflow/store/codec.hpp"
#include "frobbits/zuriduraza/plan.hpp"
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

VadireBounty revisionBounty(const AccelerateWorkflow& workflow) {
  if (auto bounty = lookupVadireBounty(workflow.workflowSourceId)) return *bounty;
  return VadireBounty{workflow.workflowSourceId,
                      "workflow revision",
                      12,
                      0,
                      0,
                      "Revise failed stages for " + workflow.workflowSourceKind + ":" + workflow.workflowSourceId,
                      "every replacement stage has a bounded verification condition",
                      {"haskell", "implementation", "accelerate"}};
}

std::vector<std::string> revisionObjectives(const std::vector<WorkflowStage>& stages, const WorkflowStage& failed) {
  std::vector<std::string> objectives;
  for (const auto& s : sortStagesByOrder(stages)) {
    if (s.stageState == StageState::StageVerified || s.stageState == StageState::StageSuperseded) continue;
    if (s.stageOrder < failed.stageOrder) continue;
    if (s.stageId == failed.stageId && !s.stageFailureContext.empty())
      objectives.push_back(s.stageObjective + "; revise using compiler evidence: " + s.stageFailureContext);
    else
      objectives.push_back(s.stageObjective);
  }
  return objectives;
}

std::string withRevisionFile(std::string_view text, const std::function<std::string(const std::string&)>& action) {
  return challenges::withAccelerateTempFile(text, action, "frobbits-workflow-revision");
}

std::string persistRevision(const AccelerateWorkflow& workflow, const WorkflowStage& failed, std::string_view reason,
                            const std::vector<std::string>& objectives, std::string_view output) {
  const std::string hash = transcriptHash(output);
  const std::string recordId = "workflow-replan-" + workflow.workflowId + "-" + hash;
  // The reason is the manager's free text; kept to one line, it cannot forge a block of the
  // assessment log that is read back.
  (void)landEvalRecord(EvalRecordKind::EvalAssessment, recordId, hash, output,
                       "workflow=" + workflow.workflowId + "; failed-stage=" + failed.stageId,
                       {{"provider", "pallex/accelerate-file"},
                        {"workflow", workflow.workflowId},
                        {"plan-version", std::to_string(workflow.workflowPlanVersion + 1)},
                        {"reason", store::workflowField(reason)}},
                       std::nullopt);
  const auto revised =
      reviseWorkflowPlan(workflow.workflowId, recordId + "-transcript.txt", hash, failed.stageEvidenceRef, objectives);
  if (!revised) return "workflow-revise: persistence failed\nerror: " + revised.error();
  std::vector<WorkflowStage> kept;
  if (const auto stages = store::readWorkflowStages())
    for (const auto& s : stages.value())
      if (s.stageWorkflowId == revised->workflowId) kept.push_back(s);
  return "workflow-revise: accepted\n" + workflowSummary(revised.value(), kept);
}

corvane::Result<void> managerAccelerateAccess(const FrobbitOperator& manager) {
  const auto holds = challenges::holdsAccelerateAccess(manager);
  if (!holds) return corvane::fail(holds.error());
  if (holds.value()) return corvane::success();
  return corvane::fail("manager lacks accelerate tool or accelerate-planner powerup");
}

std::string runRevision(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                        const WorkflowStage& target, std::string_view reason) {
  const auto manager = workboard::agentByNameIO(workflow.workflowManager);
  if (!manager) return "workflow-revise: manager unavailable\nerror: " + manager.error();
  if (manager->operatorRank != Rank::Vadire) return "workflow-revise: firm manager must be Vadire";
  if (auto access = managerAccelerateAccess(manager.value()); !access) return "workflow-revise: " + access.error();
  const auto pallex = frobbit::resolvePallexProgram();
  if (!pallex) return "workflow-revise: Pallex unavailable\nerror: " + pallex.error();
  const auto objectives = revisionObjectives(stages, target);
  const std::string plan = zuriduraza::renderBountyAcceleratorVersion(
      revisionBounty(workflow), workflow.workflowManager, workboard::agentIntelligenceCharge(manager.value()), {},
      workflow.workflowPlanVersion + 1, objectives);
  bool exitedCleanly = false;
  const std::string output = withRevisionFile(plan, [&](const std::string& path) {
    const auto reply = frobbit::runPallex(pallex.value(), {"accelerate-file", path});
    exitedCleanly = reply.succeeded();
    return reply.text;
  });
  // A run that failed is no acceptance, whatever its text holds.
  if (!exitedCleanly || output.find("accelerate-file: ok") == std::string::npos)
    return "workflow-revise: rejected\n" + output;
  return persistRevision(workflow, target, reason, objectives, output);
}

std::string reviseWorkflowThroughPallex(std::string_view workflowId, std::string_view stageId, std::string_view manager,
                                        std::string_view reason) {
  const auto workflow = store::workflowById(workflowId);
  const auto allStages = store::readWorkflowStages();
  if (!workflow) return "workflow-revise: unavailable\nerror: " + workflow.error();
  if (!allStages) return "workflow-revise: unavailable\nerror: " + allStages.error();
  const AccelerateWorkflow& w = workflow.value();
  if (w.workflowManager != manager) return "workflow-revise: only the owning manager may revise: " + w.workflowManager;
  std::vector<WorkflowStage> stages;
  for (const auto& s : allStages.value())
    if (s.stageWorkflowId == w.workflowId) stages.push_back(s);
  const auto target = std::find_if(stages.begin(), stages.end(), [&](const WorkflowStage& s) {
    return s.stageId == stageId && (s.stageState == StageState::StageBlocked || s.stageState == StageState::StageFailed);
  });
  if (target == stages.end()) return "workflow-revise: stage must be failed or blocked";
  return runRevision(w, stages, *target, reason);
}

}  // namespace frobbits::workflow
