/*
 * Carries out two manager commands on a stored workflow, each of which loads the workflow and its
 * stages, checks the owner, picks a stage in a permitted state and answers in text. Revision runs
 * from reviseWorkflowThroughPallex through runRevision to persistRevision, and no record or plan
 * is written until Pallex has accepted the plan. Reassignment skips Pallex and makes a single
 * stage transition under the same plan version.
 */
#include "frobbits/workflow/revise.hpp"

#include <algorithm>

#include "frobbit/compile_loop.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/powerup_inventory.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workflow/execute/state.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store/codec.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/zuriduraza/plan.hpp"

namespace frobbits::workflow {

namespace {

// The store returns the stages of all workflows together; this keeps one workflow's in their given
// order, as copies.
std::vector<WorkflowStage> stagesOfWorkflow(const std::vector<WorkflowStage>& all, std::string_view workflowId) {
  std::vector<WorkflowStage> own;
  for (const auto& s : all)
    if (s.stageWorkflowId == workflowId) own.push_back(s);
  return own;
}

}  // namespace

// The lookup goes by source id without regard to the source kind. When it finds nothing, a
// workflow of kind "workboard-program" and source "gan-program-001" gets the prompt "Revise failed
// stages for workboard-program:gan-program-001".
VadireBounty revisionBounty(const AccelerateWorkflow& w) {
  if (auto bounty = lookupVadireBounty(w.workflowSourceId)) return *bounty;
  return VadireBounty{w.workflowSourceId,
                      "workflow revision",
                      12,
                      0,
                      0,
                      "Revise failed stages for " + w.workflowSourceKind + ":" + w.workflowSourceId,
                      "every replacement stage has a bounded verification condition",
                      {"haskell", "implementation", "accelerate"}};
}

// With stage 1 verified, stage 2 failed as "build" with context "missing import", and stage 3
// pending as "test", the result is "build; revise using compiler evidence: missing import" and
// "test". A failed or blocked stage taken from the same list passes every filter, so runRevision
// never gets an empty list and the fallback of reviseWorkflowPlan for no objectives stays unused
// there.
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

std::string withRevisionFile(std::string_view text, const std::function<std::string(const std::string& path)>& action) {
  return frobbit::withContentFile("frobbits-workflow-revision", text, action);
}

// The digest of Pallex's output ties the pieces together: it ends the record id, it is the new
// plan's context hash, and the record id with "-transcript.txt" is the plan's context reference.
// The record carries the coming version, so a workflow at version 1 records 2, the number
// reviseWorkflowPlan then gives it.
std::string persistRevision(const AccelerateWorkflow& w, const WorkflowStage& failed, std::string_view reason,
                            const std::vector<std::string>& objectives, std::string_view output) {
  const std::string hash = transcriptHash(output);
  const std::string recordId = "workflow-replan-" + w.workflowId + "-" + hash;
  // The reason goes into a block of "operator-assessments.log": one line, so it can forge no block.
  (void)landEvalRecord(EvalRecordKind::EvalAssessment, recordId, hash, output,
                       "workflow=" + w.workflowId + "; failed-stage=" + failed.stageId,
                       EvalFields{{"provider", "pallex/accelerate-file"},
                                  {"workflow", w.workflowId},
                                  {"plan-version", std::to_string(w.workflowPlanVersion + 1)},
                                  {"reason", store::workflowField(reason)}},
                       std::nullopt);
  const auto revised =
      reviseWorkflowPlan(w.workflowId, recordId + "-transcript.txt", hash, failed.stageEvidenceRef, objectives);
  if (!revised) return "workflow-revise: persistence failed\nerror: " + revised.error();
  // Read again because the revision has just superseded old stages and added new ones, which the
  // caller's list lacks. The revision is already stored here, so a failed read still reports
  // acceptance, with a summary that has no stage lines.
  const auto stages = store::readWorkflowStages();
  const std::vector<WorkflowStage> own =
      stages ? stagesOfWorkflow(stages.value(), revised.value().workflowId) : std::vector<WorkflowStage>{};
  return "workflow-revise: accepted\n" + workflowSummary(revised.value(), own);
}

// The tool is tested first, so the powerup inventory is read only for a manager without it, and an
// inventory error cannot stop a manager who has the tool.
corvane::Result<void> managerAccelerateAccess(const FrobbitOperator& manager) {
  const auto& tools = manager.operatorTools;
  if (std::find(tools.begin(), tools.end(), "accelerate") != tools.end()) return corvane::success();
  const auto powerups = ownedPowerups(manager.operatorName);
  if (!powerups) return corvane::fail(powerups.error());
  if (std::find(powerups.value().begin(), powerups.value().end(), "accelerate-planner") != powerups.value().end())
    return corvane::success();
  return corvane::fail("manager lacks accelerate tool or accelerate-planner powerup");
}

// Every check on the manager and on Pallex's availability comes before the plan is built, so a
// refusal here starts no run and leaves the workflow as it was.
std::string runRevision(const AccelerateWorkflow& w, const std::vector<WorkflowStage>& stages,
                        const WorkflowStage& target, std::string_view reason) {
  const auto manager = workboard::agentByNameIO(w.workflowManager);
  if (!manager) return "workflow-revise: manager unavailable\nerror: " + manager.error();
  if (manager.value().operatorRank != Rank::Vadire) return "workflow-revise: firm manager must be Vadire";
  if (auto access = managerAccelerateAccess(manager.value()); !access) return "workflow-revise: " + access.error();
  const auto pallex = frobbit::resolvePallexProgram();
  if (!pallex) return "workflow-revise: Pallex unavailable\nerror: " + pallex.error();

  // One list serves both the plan text sent to Pallex and the stages stored afterwards, so what
  // was accepted is what gets stored. The version in the text is likewise the next one, matching
  // the stored plan.
  const auto objectives = revisionObjectives(stages, target);
  const std::string plan = zuriduraza::renderBountyAcceleratorVersion(
      revisionBounty(w), w.workflowManager, workboard::agentIntelligenceCharge(manager.value()), {},
      w.workflowPlanVersion + 1, objectives);
  // Declared outside the callback, which fills it by reference; the callback's own string result
  // is unused. Pallex has to run inside the callback because the file is gone once
  // withRevisionFile returns.
  frobbit::SiblingReply reply;
  (void)withRevisionFile(plan, [&](const std::string& path) {
    reply = frobbit::runPallex(pallex.value(), {"accelerate-file", path});
    return std::string();
  });
  // A run that failed is no acceptance, whatever its text holds.
  if (!reply.succeeded() || reply.text.find("accelerate-file: ok") == std::string::npos)
    return "workflow-revise: rejected\n" + reply.text;
  return persistRevision(w, target, reason, objectives, reply.text);
}

// The target is a reference into the local stage list, which therefore has to stay alive and
// unchanged until runRevision returns.
std::string reviseWorkflowThroughPallex(std::string_view workflowId, std::string_view stageId,
                                        std::string_view manager, std::string_view reason) {
  const auto workflow = store::workflowById(workflowId);
  const auto allStages = store::readWorkflowStages();
  if (!workflow) return "workflow-revise: unavailable\nerror: " + workflow.error();
  if (!allStages) return "workflow-revise: unavailable\nerror: " + allStages.error();
  const AccelerateWorkflow& w = workflow.value();
  if (w.workflowManager != manager) return "workflow-revise: only the owning manager may revise: " + w.workflowManager;
  const auto stages = stagesOfWorkflow(allStages.value(), w.workflowId);
  // Only this workflow's stages are searched, so a stage id belonging to another workflow is
  // refused like an unknown one.
  const auto target = std::find_if(stages.begin(), stages.end(), [&](const WorkflowStage& s) {
    return s.stageId == stageId && (s.stageState == StageState::StageBlocked || s.stageState == StageState::StageFailed);
  });
  if (target == stages.end()) return "workflow-revise: stage must be failed or blocked";
  return runRevision(w, stages, *target, reason);
}

// Unlike a revision, this also accepts an assigned stage, which lets a manager take work back from
// an operator before it has failed.
std::string reassignWorkflowStage(std::string_view workflowId, std::string_view stageId, std::string_view manager) {
  const auto workflow = store::workflowById(workflowId);
  const auto allStages = store::readWorkflowStages();
  if (!workflow) return "workflow-reassign: " + workflow.error();
  if (!allStages) return "workflow-reassign: " + allStages.error();
  const AccelerateWorkflow& w = workflow.value();
  if (w.workflowManager != manager) return "workflow-reassign: only the owning manager may reassign: " + w.workflowManager;
  const auto stages = stagesOfWorkflow(allStages.value(), w.workflowId);
  const auto target = std::find_if(stages.begin(), stages.end(), [&](const WorkflowStage& s) {
    return s.stageId == stageId && (s.stageState == StageState::StageAssigned || s.stageState == StageState::StageBlocked ||
                                    s.stageState == StageState::StageFailed);
  });
  if (target == stages.end()) return "workflow-reassign: stage is not reassignable";
  // The count is compared as it stands: 1 of 2 attempts may be reassigned, 2 of 2 is refused and
  // needs a new plan.
  if (target->stageAttemptCount >= target->stageMaxAttempts)
    return "workflow-reassign: retry policy exhausted; replan or add a corrective stage";
  // The operator is cleared before replaceStage so that the list and the single stage passed on
  // agree. The copy keeps its old state, and the new one travels as a separate argument.
  WorkflowStage cleared = *target;
  cleared.stageAssignedOperator.clear();
  const auto changed = persistStageTransition(w, replaceStage(stages, cleared), cleared, StageState::StageAvailable,
                                              "manager requested governed reassignment", cleared.stageEvidenceRef,
                                              w.workflowCurrentRevision);
  if (!changed) return "workflow-reassign: persistence failed\nerror: " + changed.error();
  // The summary uses the values returned by the transition, since w and stages still describe the
  // workflow before it.
  return "workflow-reassign: available\n" + workflowSummary(changed.value().workflow, changed.value().stages);
}

}  // namespace frobbits::workflow
