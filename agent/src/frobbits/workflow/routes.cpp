/*
 * Builds the text reports that the workflow commands print. The inspection routes read the ledgers
 * and render what they find. The advance and continue routes go through withCompileTarget, run
 * either the function the caller passed or the built-in one, and then sync the linked jobs. Create
 * and replan check their input against stored data first and then hand the real work to a run or
 * revise function. A failed read comes back as report text, so a caller can tell success from
 * failure only by the words.
 */
#include "frobbits/workflow/routes.hpp"

#include <algorithm>

#include "frobbits/challenges/zuriduraza.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/workflow/execute.hpp"
#include "frobbits/workflow/revise.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "frobbits/workflow/workboard.hpp"
#include "frobbits/zuriduraza/runtime.hpp"

namespace frobbits::workflow {

std::string workflowStoreStatusRoute() {
  // Runs before the reads and also covers the firm attempts ledger, which none of the reads below
  // opens, so this command fails if that ledger cannot be set up.
  const auto ensured = ensureWorkflowStore();
  const auto workflows = store::readWorkflows();
  const auto stages = store::readWorkflowStages();
  const auto plans = store::readWorkflowPlans();
  const auto transitions = store::readWorkflowTransitions();
  const auto links = readWorkflowWorkboardLinks();
  corvane::FirstFailure failure;
  // The order of the notes decides which message is shown when several reads fail. The value()
  // calls further down rely on the failed() test having returned first.
  failure.note(ensured);
  failure.note(workflows);
  failure.note(stages);
  failure.note(plans);
  failure.note(transitions);
  failure.note(links);
  if (failure.failed()) return "workflow-store: failed\nerror: " + failure.message();
  return "workflow-store: ok\nworkflows: " + std::to_string(workflows.value().size()) +
         "\nstages: " + std::to_string(stages.value().size()) + "\nplans: " + std::to_string(plans.value().size()) +
         "\ntransitions: " + std::to_string(transitions.value().size()) +
         "\nworkboard-links: " + std::to_string(links.value().size()) + "\n";
}

std::string renderFirmWorkflowLine(const AccelerateWorkflow& w) {
  return "  " + w.workflowId + " source=" + w.workflowSourceKind + ":" + w.workflowSourceId +
         " state=" + renderWorkflowState(w.workflowState) + " manager=" + w.workflowManager + " | " +
         zuriduraza::cursorSummaryLine(w);
}

std::string firmWorkflowsRoute(std::string_view firmId) {
  const auto workflows = store::readWorkflows();
  if (!workflows) return "firm-workflows: unavailable\nerror: " + workflows.error();
  std::string report = "firm-workflows: " + std::string(firmId) + "\n";
  bool any = false;
  // Ledger order is kept without sorting. storeWorkflow and storeNewWorkflow write the row they
  // store at the top, which is what puts the latest one first here.
  for (const auto& w : workflows.value()) {
    if (w.workflowFirmId != firmId) continue;
    report += renderFirmWorkflowLine(w) + "\n";
    any = true;
  }
  if (!any) report += "  none\n";
  return report;
}

std::string workflowStateRoute(std::string_view workflowId) {
  // An id without a row is a failure like a broken read, so an unknown id "x" gives
  // "workflow-state: workflow not found: x".
  const auto workflow = store::workflowById(workflowId);
  const auto stages = store::readWorkflowStages();
  const auto plans = store::readWorkflowPlans();
  const auto transitions = store::readWorkflowTransitions();
  corvane::FirstFailure failure;
  failure.note(workflow);
  failure.note(stages);
  failure.note(plans);
  failure.note(transitions);
  if (failure.failed()) return "workflow-state: " + failure.message();
  const AccelerateWorkflow& w = workflow.value();
  // The source id is handed on as a bounty id only when the source kind is exactly "bounty"; other
  // kinds get a fixed line, so the report keeps its shape.
  const std::string status = w.workflowSourceKind == "bounty" ? zuriduraza::statusForBounty(w.workflowSourceId)
                                                               : "accelerator-state: n/a (non-bounty workflow)";
  const std::string cursor = zuriduraza::cursorSummaryLine(w);
  std::vector<WorkflowStage> own;
  for (const auto& s : stages.value())
    if (s.stageWorkflowId == workflowId) own.push_back(s);
  std::size_t planCount = 0, transitionCount = 0;
  // The comparison adds 1 for a matching row and 0 otherwise, so the sum is the number of plan
  // rows of this workflow.
  for (const auto& p : plans.value()) planCount += p.planWorkflowId == workflowId;
  for (const auto& t : transitions.value()) transitionCount += t.transitionWorkflowId == workflowId;
  return workflowSummary(w, own) + "\nplan-versions: " + std::to_string(planCount) +
         "\ntransitions: " + std::to_string(transitionCount) + "\n" + cursor + "\n" + status + "\n";
}

// There are two ways to have no target: the read itself failed, or it worked and found nothing
// configured. Each has its own text, and the action is called only after both tests pass, so it
// can use its target without checking.
std::string withCompileTarget(std::string_view label, const CompileTargetAction& action) {
  const auto target = readCompileTarget();
  if (!target) return std::string(label) + ": compile target unavailable\nerror: " + target.error();
  if (!target.value()) return std::string(label) + ": configure compile-veyrin-config and compile-repo in manifest.txt";
  return action(*target.value());
}

// The report is an argument, so the run that made it has finished before the sync starts and the
// jobs are synced against the state the run left. If the run throws, the sync is not reached.
std::string syncAndReturn(std::string_view workflowId, const std::string& report) {
  syncLinkedWorkboardJobs(workflowId);
  return report;
}

std::string workflowAdvanceRoute(const std::string& workflowId, const WorkflowRun& round) {
  return withCompileTarget("workflow-advance", [&](const CompileTarget& target) {
    // An empty function object tests as false, so the default argument selects advanceWorkflow,
    // while a caller can pass its own round and still get the target check and the sync.
    return syncAndReturn(workflowId, round ? round(target, workflowId) : advanceWorkflow(target, workflowId));
  });
}

std::string workflowContinueRoute(const std::string& workflowId, const WorkflowRun& continuation) {
  return withCompileTarget("workflow-continue", [&](const CompileTarget& target) {
    return syncAndReturn(workflowId,
                         continuation ? continuation(target, workflowId) : continueWorkflow(target, workflowId));
  });
}

// The firm id serves the two checks and their messages; the run receives just the bounty and the
// manager. The firm has to be found before its manager can be compared, and the names must match
// exactly.
std::string workflowCreateRoute(const std::string& bountyId, const std::string& firmId, const std::string& manager,
                                const AccelerateRun& run) {
  const auto firm = lookupFirm(firmId);
  if (!firm) return "workflow-create: unknown firm: " + firmId;
  if (firm->firmManager != manager) return "workflow-create: manager does not own firm " + firmId;
  return run ? run(bountyId, manager) : challenges::challengeAccelerateRun(bountyId, manager);
}

std::string workflowReplanRoute(const std::string& workflowId, const std::string& manager, const std::string& reason,
                                const StageRevision& revise) {
  const auto rows = store::readWorkflowStages();
  if (!rows) return "workflow-replan: " + rows.error();
  std::vector<WorkflowStage> stages;
  for (const auto& s : rows.value())
    if (s.stageWorkflowId == workflowId) stages.push_back(s);
  // The sort must be stable so that stages with equal order stay in ledger order. With orders 2
  // (failed), 1 (verified), 2 (blocked) the sorted list is verified, failed, blocked, and the
  // failed stage is chosen.
  std::stable_sort(stages.begin(), stages.end(),
                   [](const WorkflowStage& a, const WorkflowStage& b) { return a.stageOrder < b.stageOrder; });
  // Returns at the first match, so one call revises one stage. A workflow id without stages leaves
  // the list empty and ends in the same message as a workflow with nothing failed or blocked.
  for (const auto& s : stages)
    if (s.stageState == StageState::StageFailed || s.stageState == StageState::StageBlocked)
      return revise ? revise(workflowId, s.stageId, manager, reason)
                    : reviseWorkflowThroughPallex(workflowId, s.stageId, manager, reason);
  return "workflow-replan: requires a failed or blocked stage; verified stages are immutable";
}

}  // namespace frobbits::workflow
