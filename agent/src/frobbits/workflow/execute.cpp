/*
 * Moves a stored workflow forward by rounds and answers in text. advanceWorkflow loads the
 * workflow and its stages, passes them through the workboard mirror, the accelerator alignment and
 * the refresh, and hands the list to advanceAvailable, which opens pending picks until one can run
 * or the round must stop. executeAssigned stores the assignment, settles the charge, marks the
 * stage running and then calls a runner, whose report goes to finishStage. Workflow, list and
 * stage travel as values, so each step must work on what the previous step returned.
 * continueWorkflow repeats rounds, rereading the stored workflow after each.
 */
#include "frobbits/workflow/execute.hpp"

#include <algorithm>

#include "frobbits/firms.hpp"
#include "frobbits/workflow/execute/context.hpp"
#include "frobbits/workflow/execute/payment.hpp"
#include "frobbits/workflow/execute/result.hpp"
#include "frobbits/workflow/execute/state.hpp"
#include "frobbits/workflow/execute/verify_stage.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store/codec.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "frobbits/workflow/workboard.hpp"
#include "frobbits/zuriduraza/runtime.hpp"

namespace frobbits::workflow {

namespace {

// The text has two lines and no closing line feed, so callers add their own separator:
// failure("unavailable", "x") gives "workflow-advance: unavailable", then "error: x".
std::string failure(std::string_view what, const std::string& error) {
  return "workflow-advance: " + std::string(what) + "\nerror: " + error;
}

bool has(const std::vector<std::string>& items, std::string_view item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

std::string quarnJobOfStage(const WorkflowStage& stage) {
  constexpr std::string_view prefix = "workboard:";
  const std::string_view scope = stage.stageRepositoryScope;
  // The prefix match is case-sensitive and removes one prefix: "workboard:job-7" gives "job-7",
  // while "Workboard:job-7" comes back whole.
  return std::string(scope.starts_with(prefix) ? scope.substr(prefix.size()) : scope);
}

std::string advanceWorkflow(const CompileTarget& target, const std::string& workflowId, const StageRunners& runners) {
  const auto workflow = store::workflowById(workflowId);
  const auto rows = store::readWorkflowStages();
  // Both reads have already run here; when both failed, the workflow's error is the one reported.
  if (!workflow) return failure("unavailable", workflow.error());
  if (!rows) return failure("unavailable", rows.error());
  std::vector<WorkflowStage> stages;
  for (const auto& s : rows.value())
    if (s.stageWorkflowId == workflowId) stages.push_back(s);

  // The mirror returns a workflow and a stage list, and everything below uses that pair instead of
  // the values loaded above.
  const auto mirrored = syncExternalWorkboardStages(workflow.value(), stages);
  if (!mirrored) return failure("workboard synchronization failed", mirrored.error());
  // Alignment runs here on the mirrored list and again after the refresh, because the refresh
  // hands back a list of its own that the pick must not use unaligned. Both reports, r1 and r2,
  // are kept for the end of the answer.
  const auto [aligned, r1] = zuriduraza::alignStagesToAcceleratorAuthority(mirrored.value().first, mirrored.value().second);
  const auto refreshed = refreshAvailableStages(mirrored.value().first, aligned);
  if (!refreshed) return failure("persistence failed", refreshed.error());
  const auto& w = refreshed.value().first;
  const auto [final, r2] = zuriduraza::alignStagesToAcceleratorAuthority(w, refreshed.value().second);
  // The pick goes on with the list in hand even when this write fails; the next stage write
  // stores it again.
  (void)store::storeWorkflowStages(w.workflowId, final);
  return advanceAvailable(target, w, final, runners) + "\n" + r1 + "\n" + r2;
}

std::string advanceAvailable(const CompileTarget& target, const AccelerateWorkflow& workflow,
                             const std::vector<WorkflowStage>& initial, const StageRunners& runners) {
  // Stages opened in the loop change in this copy first; they reach the store with the whole list
  // that assignStage writes.
  std::vector<WorkflowStage> stages = initial;
  // Each pass either returns or turns one pending pick into an available one, and no pass turns a
  // stage back to pending.
  for (;;) {
    if (deriveWorkflowState(stages) == WorkflowState::WorkflowCompleted) return workflowSummary(workflow, stages);
    const auto [picked, line] = zuriduraza::nextAuthoritativeStage(workflow, stages);
    if (!picked) return workflowSummary(workflow, stages) + "\n" + line;
    const WorkflowStage& s = *picked;
    // This test stands before the pending test, so a mirrored stage is neither opened nor given an
    // operator here. The marker text must stay in the answer, since continueWorkflow searches for
    // it to stop.
    if (s.stageClass == "quarn-work")
      return workflowSummary(workflow, stages) + std::string(kAwaitingQuarnJob) + " " + quarnJobOfStage(s) + "\n" +
             line;
    // Opening a stage does not run it at once: the changed list goes back to
    // nextAuthoritativeStage, which may choose again.
    if (s.stageState == StageState::StagePending) {
      WorkflowStage opened = s;
      opened.stageState = StageState::StageAvailable;
      opened.stageUpdatedAt = store::currentWorkflowStamp();
      stages = replaceStage(std::move(stages), opened);
      continue;
    }
    const auto firm = lookupFirm(workflow.workflowFirmId);
    // A missing firm or a failed operator selection blocks the stage with its reason, before any
    // assignment is stored or any charge is made.
    if (!firm) return blockStage(workflow, stages, s, "unknown owning firm: " + workflow.workflowFirmId);
    const auto selection = selectStageOperator(*firm, s);
    if (!selection) return blockStage(workflow, stages, s, selection.error());
    return executeAssigned(target, *firm, workflow, stages, s, selection.value(), runners) + "\n" + line;
  }
}

corvane::Result<std::tuple<AccelerateWorkflow, std::vector<WorkflowStage>, WorkflowStage>> assignStage(
    const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages, const WorkflowStage& stage,
    const WorkflowSelection& selection) {
  // One stamp serves both the stage and the workflow, so the two records of this assignment carry
  // the same time.
  const std::string stamp = store::currentWorkflowStamp();
  const std::string& name = selection.selectedOperator.operatorName;
  WorkflowStage assigned = stage;
  assigned.stageAssignedOperator = name;
  // An operator who is tried again is not listed twice: with a, b, a stored and b chosen, nothing
  // is appended and the pass below leaves a, b.
  if (!has(assigned.stageAttemptedOperators, name)) assigned.stageAttemptedOperators.push_back(name);
  // Earlier lists may hold repeats; the first of each name stays.
  std::vector<std::string> unique;
  for (const auto& n : assigned.stageAttemptedOperators)
    if (!has(unique, n)) unique.push_back(n);
  assigned.stageAttemptedOperators = std::move(unique);
  assigned.stageState = StageState::StageAssigned;
  assigned.stageAttemptCount = stage.stageAttemptCount + 1;
  // The limit is worked out from the count before this attempt, while the line above stores the
  // raised one: on a first attempt the stage gets count 1 and the limit is asked for with 0.
  assigned.stageMaxAttempts = stageRetryLimit(selection.selectedOperator, stage.stageAttemptCount);
  // This pins the revision the attempt starts from; the prompt, the running transition and
  // failStage all read it from the stage later.
  assigned.stageInputRevision = workflow.workflowCurrentRevision;
  assigned.stageUpdatedAt = stamp;
  AccelerateWorkflow runningWorkflow = workflow;
  runningWorkflow.workflowState = WorkflowState::WorkflowRunning;
  runningWorkflow.workflowUpdatedAt = stamp;
  // The old state is read from `stage`, not from `assigned`, which already says assigned;
  // otherwise the history would lose the state the stage came from.
  const auto transition =
      store::newTransition(workflow.workflowId, stage.stageId, renderStageState(stage.stageState), "assigned", name,
                           "assignment-policy=" + selection.selectedAssignmentKind, "", assigned.stageInputRevision);
  auto list = replaceStage(stages, assigned);
  // None of the three writes is undone when another fails, so an error from here does not mean
  // that the store is unchanged.
  const auto wroteWorkflow = store::storeWorkflow(runningWorkflow);
  const auto wroteStages = store::storeWorkflowStages(workflow.workflowId, list);
  const auto wroteTransition = store::recordWorkflowTransition(transition);
  if (!wroteWorkflow) return corvane::fail(wroteWorkflow.error());
  if (!wroteStages) return corvane::fail(wroteStages.error());
  if (!wroteTransition) return corvane::fail(wroteTransition.error());
  return std::tuple{runningWorkflow, std::move(list), assigned};
}

std::string executeAssigned(const CompileTarget& target, const Firm& firm, const AccelerateWorkflow& workflow,
                            const std::vector<WorkflowStage>& stages, const WorkflowStage& stage,
                            const WorkflowSelection& selection, const StageRunners& runners) {
  // The assignment is stored before the payment, so a stage blocked for a failed payment already
  // carries its operator and its raised attempt count.
  const auto assignment = assignStage(workflow, stages, stage, selection);
  if (!assignment) return failure("assignment persistence failed", assignment.error());
  const auto& [runningWorkflow, list, assigned] = assignment.value();
  // The charge comes before the running state, so a subcontractor whose payment failed does not
  // start; for other assignment kinds it is 0.
  const auto charge = settleSubcontract(firm, selection, assigned.stageId);
  if (!charge) return blockStage(runningWorkflow, list, assigned, charge.error());
  const auto started = persistStageTransition(runningWorkflow, list, assigned, StageState::StageRunning,
                                              "assignment accepted; invoking bounded Frobbit compile loop", "",
                                              assigned.stageInputRevision);
  if (!started) return failure("running transition failed", started.error());
  const auto& [w, l, s] = started.value();
  // A verification-only stage leaves here, before a prompt is built or a compile loop is started.
  if (s.stageClass == "verification-only") return executeVerificationStage(target, w, l, s, runners);
  const std::string& agent = s.stageAssignedOperator;
  const std::string packet = zuriduraza::cadencePacketForWorkflow(w, agent);
  const std::string prompt = buildStageContextWithCadence(w, l, s, packet);
  // Any class other than "implementation" that gets this far, "repair-or-verify" among them, uses
  // the compile loop.
  const frobbit::FrobbitReport report = s.stageClass == "implementation"
                                            ? runners.implementationLoop(agent, target, prompt)
                                            : runners.compileLoop(agent, target, prompt);
  StageVerification verification;
  // The extra check needs a successful loop, at least one repair and the "verification" capability
  // on the stage. Otherwise `verification` stays empty, which finishStage counts as passed.
  if (report.grSucceeded && report.grRepairCount > 0 && has(s.stageCapabilities, "verification"))
    verification = runners.verification(agent, target);
  return finishStage(report, verification, charge.value(), w, l, s);
}

std::string continueWorkflow(const CompileTarget& target, const std::string& workflowId,
                             const StageRunners& runners) {
  const auto rows = store::readWorkflowStages();
  if (!rows) return "workflow-continue: unavailable\nerror: " + rows.error();
  // The budget is one more than the number of stored stages, superseded ones included, and is not
  // raised if stages are added later. With 3 stages it starts at 4, so four rounds can run before
  // the safety stop.
  std::int64_t budget = 1;
  for (const auto& s : rows.value())
    if (s.stageWorkflowId == workflowId) ++budget;
  std::string collected;
  for (;; --budget) {
    if (budget == 0) return "workflow-continue: safety stop\n" + collected;
    const std::string round = advanceWorkflow(target, workflowId, runners);
    // A round returns text alone, so the workflow is read again to learn its state. A round that
    // failed without settling the workflow is simply followed by another while budget remains.
    const auto workflow = store::workflowById(workflowId);
    if (!workflow) return collected + round + "\n" + workflow.error() + "\n";
    const auto state = workflow.value().workflowState;
    const bool settled = state == WorkflowState::WorkflowCompleted || state == WorkflowState::WorkflowBlocked ||
                         state == WorkflowState::WorkflowFailed;
    if (settled || round.find(kAwaitingQuarnJob) != std::string::npos) return collected + round + "\n";
    collected += round + "\n";
  }
}

}  // namespace frobbits::workflow
