/*
 * Sets up the workflow ledgers and records a stage change by calling the store functions one after
 * another. FirstFailure gathers the messages those calls return, so a returned failure does not
 * stop the later calls. An exception from a call is not gathered and ends the sequence at once.
 */
#include "frobbits/workflow/store.hpp"

#include <string_view>
#include <utility>

#include "frobbits/academy/firm_ledger.hpp"
#include "frobbits/workflow/store/codec.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "frobbits/workflow/workboard.hpp"

namespace frobbits::workflow {

corvane::Result<void> ensureWorkflowStore() {
  const std::pair<std::string_view, std::string_view> ledgers[] = {
      {"workflows.tsv", store::workflowHeader},
      {"workflow-stages.tsv", store::stageHeader},
      {"workflow-plans.tsv", store::planHeader},
      {"workflow-transitions.tsv", store::transitionHeader},
      {"workflow-workboard-links.tsv", linkHeader},
      {academy::firmAttemptFile, academy::firmAttemptHeader},
  };
  corvane::FirstFailure failure;
  for (const auto& [name, header] : ledgers) failure.note(store::ensureLedger(name, header));
  return failure.result();
}

corvane::Result<void> storeStageChange(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                                       const std::vector<WorkflowTransition>& transitions) {
  corvane::FirstFailure failure;
  failure.note(store::storeWorkflow(workflow));
  // Replaces the workflow's stored stages, so the caller must pass the full list: a stage left out
  // of it disappears from the ledger.
  failure.note(store::storeWorkflowStages(workflow.workflowId, stages));
  for (const auto& t : transitions) failure.note(store::recordWorkflowTransition(t));
  return failure.result();
}

}  // namespace frobbits::workflow
