/*
 * Judges a finished loop, stores its evidence and moves the stage to its next state. finishStage
 * derives two facts, landed and verified, and their combination picks one of four endings, each of
 * which persists one or two transitions and answers with a summary. The stage given to an ending
 * already carries its new spend, evidence and revision fields and already stands in the list
 * beside it. blockStage is separate: executeAssigned and advanceAvailable use it for stages whose
 * loop has not started.
 */
#include "frobbits/workflow/execute/result.hpp"

#include "frobbit/landing.hpp"
#include "frobbits/compile_job.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/workboard/profiles.hpp"
#include "frobbits/workflow/execute/context.hpp"
#include "frobbits/workflow/execute/state.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/zuriduraza/runtime.hpp"

namespace frobbits::workflow {

namespace {

std::string failure(std::string_view what, const std::string& error) {
  return "workflow-advance: " + std::string(what) + "\nerror: " + error;
}

void profileStep(const WorkflowStage& stage, std::string_view status) {
  // A missing operator must not undo an outcome that is already stored.
  (void)workboard::updateOperatorProfileFromTerminal(stage.stageAssignedOperator, status);
}

std::string summary(const StageChange& change) { return workflowSummary(change.workflow, change.stages); }

}  // namespace

bool landingSucceeded(const std::string& landingText) {
  // The first line must match exactly: "landed: ok" followed by more lines passes, "landed: ok "
  // with a trailing space does not. Without a line feed, `end` is npos and the whole text is
  // compared.
  const auto end = landingText.find('\n');
  return std::string_view(landingText).substr(0, end) == "landed: ok";
}

std::string recordStageEvidence(const AccelerateWorkflow& workflow, const WorkflowStage& stage,
                                const std::string& transcript, bool verifiedByRun, const std::string& recordId,
                                const std::string& hash) {
  // The status written here is the run's own result. The final verdict also depends on whether
  // this very record lands, so it cannot be part of it.
  const EvalFields fields = {{"provider", "frobbits/workflow/frobbit/pallex/veyrin"},
                             {"workflow", workflow.workflowId},
                             {"stage", stage.stageId},
                             {"operator", stage.stageAssignedOperator},
                             {"terminal-status", verifiedByRun ? "verified" : "failed"},
                             {"evidence-kind", "firm-workflow-stage"}};
  return landEvalRecord(EvalRecordKind::EvalDrill, recordId, hash, transcript,
                        "workflow=" + workflow.workflowId + "; stage=" + stage.stageId, fields, std::nullopt);
}

std::string finishStage(const frobbit::FrobbitReport& report, const StageVerification& verification,
                        std::int64_t subcontractCharge, const AccelerateWorkflow& workflow,
                        const std::vector<WorkflowStage>& stages, const WorkflowStage& stage) {
  // Two transcripts are kept apart on purpose: the landing test and the attempt count read the
  // loop's text alone, while the hash, the evidence, the provider calls and the failure context
  // also cover the extra verification.
  const std::string loopTranscript = compileTranscript(report);
  const std::string stageTranscript = verification ? loopTranscript + "\n" + verification->second : loopTranscript;
  // This one hash names the record, the transcript reference and the result revision, which ties
  // all three to the same text.
  const std::string hash = transcriptHash(stageTranscript);
  const std::string recordId = "workflow-stage-" + stage.stageId + "-" + hash;
  const std::string evidenceRef = recordId + "-transcript.txt";
  // A landing needs both a repair and the loop's own landing message; either one alone does not
  // count.
  const bool landed = report.grRepairCount > 0 && frobbit::isLandOk(loopTranscript);
  const bool verificationPassed = !verification || verification->first;
  // A "repair-or-verify" stage may pass with nothing landed: success with 0 repairs verifies it.
  // The same report on an "implementation" stage leaves this false and ends in failStage.
  const bool verifiedByRun =
      report.grSucceeded && (landed || stage.stageClass == "repair-or-verify") && verificationPassed;

  const std::string landing = recordStageEvidence(workflow, stage, stageTranscript, verifiedByRun, recordId, hash);
  // The evidence has to be stored before the stage can count as verified; if its record does not
  // land, a good run takes one of the failing endings.
  const bool verified = verifiedByRun && landingSucceeded(landing);

  const std::string verifiedRevision = "verified-" + hash;
  const std::string unverifiedRevision = "unverified-" + hash;
  const std::string landedDiffRef = evidenceRef + "#pallex-proposal";

  WorkflowStage updated = stage;
  // The addition is unsigned so that a huge total wraps instead of overflowing a signed integer.
  updated.stageProviderCalls = static_cast<std::int64_t>(
      static_cast<std::uint64_t>(stage.stageProviderCalls) +
      static_cast<std::uint64_t>(providerCallsFromTranscript(stageTranscript)));
  // Each compile attempt costs 2 and the extra verification 2 more: a charge of 5, three attempts
  // and a verification add 5 + 6 + 2 = 13.
  updated.stageSpend += subcontractCharge + 2 * compileAttemptsFromTranscript(loopTranscript) + (verification ? 2 : 0);
  if (landed) updated.stageLandedDiffRef = landedDiffRef;
  updated.stageEvidenceRef = evidenceRef;
  // When the stage is neither verified nor landed, its earlier result revision stays as it was.
  if (verified) updated.stageResultRevision = verifiedRevision;
  else if (landed) updated.stageResultRevision = unverifiedRevision;
  // Success clears old evidence; otherwise the new compiler lines replace it, and retryContext
  // shows them to the next attempt.
  updated.stageFailureContext = verified ? std::string() : compilerFailureContext(stageTranscript);
  // The endings take both the list and the stage, so the list must hold the updated stage before
  // either is passed on.
  const auto updatedStages = replaceStage(stages, updated);

  // The order of these tests matters: the second may assume that nothing landed, the third that
  // the stage is not verified, and the last that neither holds.
  if (verified && landed)
    return completeLandedStage(workflow, updatedStages, updated, verifiedRevision, landedDiffRef, evidenceRef);
  if (verified) return completeCleanRepairStage(workflow, updatedStages, updated, verifiedRevision, evidenceRef);
  if (landed) return failAfterLanding(workflow, updatedStages, updated, evidenceRef, updated.stageResultRevision);
  return failStage(workflow, updatedStages, updated, evidenceRef);
}

std::string completeLandedStage(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                                const WorkflowStage& stage, const std::string& verifiedRevision,
                                const std::string& landedDiffRef, const std::string& evidenceRef) {
  // The landing is stored as a step of its own before the verified state. If it fails, the
  // function returns before the profile step and the accelerator sync.
  const auto landed = persistStageTransition(workflow, stages, stage, StageState::StageLanded,
                                             "Veyrin accepted governed diff " + landedDiffRef, evidenceRef,
                                             verifiedRevision);
  if (!landed) return failure("landed transition failed", landed.error());
  const auto& first = landed.value();
  // The second transition starts from what the first returned; using the parameters again would
  // drop the landed state from the workflow and list.
  const auto done = persistStageTransition(first.workflow, first.stages, first.stage, StageState::StageVerified,
                                           first.stage.stageVerification, evidenceRef, verifiedRevision);
  // The profile is stepped before `done` is checked, so the operator's completed work counts even
  // when storing the verified state fails.
  profileStep(stage, "completed");
  if (!done) return failure("verification transition failed", done.error());
  // The accelerator is told after the verified state is stored, and it gets the stored result
  // rather than the parameters.
  const std::string sync = zuriduraza::syncVerifiedStage(done.value().workflow, done.value().stage);
  return summary(done.value()) + "\n" + sync;
}

std::string completeCleanRepairStage(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                                     const WorkflowStage& stage, const std::string& verifiedRevision,
                                     const std::string& evidenceRef) {
  // With no diff landed, the stage goes straight to verified without a landed step, and its landed
  // diff reference is not touched.
  const auto done = persistStageTransition(workflow, stages, stage, StageState::StageVerified,
                                           "clean Veyrin vaziroz verified; no landing was required", evidenceRef,
                                           verifiedRevision);
  profileStep(stage, "completed");
  if (!done) return failure("clean verification transition failed", done.error());
  const std::string sync = zuriduraza::syncVerifiedStage(done.value().workflow, done.value().stage);
  return summary(done.value()) + "\n" + sync;
}

std::string failAfterLanding(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                             const WorkflowStage& stage, const std::string& evidenceRef,
                             const std::string& unverifiedRevision) {
  // The landed state is recorded before the failed one, so the history shows that a diff went in
  // although the stage did not pass. Both transitions carry the "unverified-" revision, which
  // keeps it apart from a verified result.
  const auto landed = persistStageTransition(workflow, stages, stage, StageState::StageLanded,
                                             "Veyrin accepted a governed diff but final verification failed",
                                             evidenceRef, unverifiedRevision);
  if (!landed) return failure("unverified landing transition failed", landed.error());
  const auto& first = landed.value();
  const auto failed = persistStageTransition(
      first.workflow, first.stages, first.stage, StageState::StageFailed,
      "unverified landing retained for explicit Pallex revision; trusted workflow revision did not advance",
      evidenceRef, unverifiedRevision);
  profileStep(stage, "failed");
  if (!failed) return failure("failed transition unavailable", failed.error());
  return summary(failed.value());
}

std::string failStage(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                      const WorkflowStage& stage, const std::string& evidenceRef) {
  // Nothing landed, so the transition carries the revision the attempt started from rather than a
  // new one.
  const auto failed = persistStageTransition(
      workflow, stages, stage, StageState::StageFailed,
      "proposal or Veyrin landing failed; trusted workflow revision did not advance", evidenceRef,
      stage.stageInputRevision);
  profileStep(stage, "failed");
  if (!failed) return failure("failed transition unavailable", failed.error());
  // This runs after the failed state is stored; when that write fails, the function has already
  // returned and the accelerator is not told.
  const std::string sync =
      zuriduraza::syncFailedStage(failed.value().workflow, failed.value().stage, "proposal or Veyrin landing failed");
  return summary(failed.value()) + "\n" + sync;
}

std::string blockStage(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                       const WorkflowStage& stage, const std::string& reason) {
  // There is no transcript at this point, so the evidence reference is empty and the workflow's
  // current revision is passed. No profile step follows, because the operator, if one was
  // assigned, has not run.
  const auto blocked = persistStageTransition(workflow, stages, stage, StageState::StageBlocked, reason, "",
                                              workflow.workflowCurrentRevision);
  if (!blocked) return failure("block persistence failed", blocked.error());
  return summary(blocked.value()) + "reason: " + reason;
}

}  // namespace frobbits::workflow
