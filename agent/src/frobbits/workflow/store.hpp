#pragma once
// Frobbits.Workflow.Store: makes sure the six ledgers of firm workflows exist under the
// evaluation root, each with its owner's header line, and records one change of a workflow's
// stages across its three ledgers.
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow {

// Ensures "workflows.tsv", "workflow-stages.tsv", "workflow-plans.tsv",
// "workflow-transitions.tsv", "workflow-workboard-links.tsv" and "firm-academy-attempts.tsv",
// in this order, all six even after a failure; returns the first message.
corvane::Result<void> ensureWorkflowStore();

// One recorded change of a workflow's stages: the workflow row, the workflow's whole stage list
// and the transitions in order, every write attempted whatever the earlier ones gave; the first
// failure in that order is the result, and nothing is undone.
corvane::Result<void> storeStageChange(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                                       const std::vector<WorkflowTransition>& transitions);

}  // namespace frobbits::workflow
