/*
 * Runs a full verification build and settles the stage by its result. The output is hashed and
 * landed as evidence first, because the landing result helps decide the new state; then the stage
 * is stored, the operator's profile updated and the outcome passed to the zuriduraza sync. The
 * caller gets report text on success and failure alike.
 */
#include "frobbits/workflow/execute/verify_stage.hpp"

#include "frobbits/eval.hpp"
#include "frobbits/workboard/profiles.hpp"
#include "frobbits/workflow/execute/context.hpp"
#include "frobbits/workflow/execute/result.hpp"
#include "frobbits/workflow/execute/state.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/zuriduraza/runtime.hpp"

namespace frobbits::workflow {

std::string executeVerificationStage(const CompileTarget& target, const AccelerateWorkflow& workflow,
                                     const std::vector<WorkflowStage>& stages, const WorkflowStage& stage,
                                     const StageRunners& runners) {
  const auto [passed, output] = runners.verification(stage.stageAssignedOperator, target);
  const std::string hash = transcriptHash(output);
  // The hash of the output is part of the id, so a later run with a different hash lands under its
  // own name. Stage "w-v1-stage-2" with hash "ab12" gives
  // "workflow-verification-w-v1-stage-2-ab12".
  const std::string recordId = "workflow-verification-" + stage.stageId + "-" + hash;
  const std::string evidenceRef = recordId + "-transcript.txt";
  const EvalFields fields = {{"provider", "frobbit/veyrin-vaziroz"},
                             {"workflow", workflow.workflowId},
                             {"stage", stage.stageId},
                             {"operator", stage.stageAssignedOperator},
                             {"terminal-status", passed ? "verified" : "failed"},
                             {"evidence-kind", "firm-workflow-verification"}};
  const std::string landing = landEvalRecord(EvalRecordKind::EvalDrill, recordId, hash, output,
                                             "workflow=" + workflow.workflowId + "; stage=" + stage.stageId, fields,
                                             std::nullopt);
  // A passing build is not enough: if its record did not land, the stage fails, so no stage is
  // verified here without landed evidence.
  const bool verified = passed && landingSucceeded(landing);
  const StageState newState = verified ? StageState::StageVerified : StageState::StageFailed;
  const std::string reason = verified ? stage.stageVerification : "full Veyrin vaziroz verification failed";

  // Only the other fields are edited. stageState must stay as it is, because
  // persistStageTransition reads the transition's old state from it.
  WorkflowStage updated = stage;
  updated.stageSpend += 2;
  updated.stageEvidenceRef = evidenceRef;
  updated.stageResultRevision = workflow.workflowCurrentRevision;
  updated.stageFailureContext = passed ? std::string() : compilerFailureContext(output);
  // Passing the workflow's own current revision makes the assignment for a verified stage write
  // back the same value.
  const auto changed = persistStageTransition(workflow, replaceStage(stages, updated), updated, newState, reason,
                                              evidenceRef, workflow.workflowCurrentRevision);
  (void)workboard::updateOperatorProfileFromTerminal(stage.stageAssignedOperator, verified ? "completed" : "failed");
  // The sync below runs only on stored values, so a change that failed to persist is never
  // announced as done.
  if (!changed) return "workflow-advance: verification persistence failed\nerror: " + changed.error();
  const auto& stored = changed.value();
  const std::string sync =
      verified ? zuriduraza::syncVerifiedStage(stored.workflow, stored.stage)
               : zuriduraza::syncFailedStage(stored.workflow, stored.stage, "full Veyrin vaziroz verification failed");
  return workflowSummary(stored.workflow, stored.stages) + "\n" + sync;
}

}  // namespace frobbits::workflow
