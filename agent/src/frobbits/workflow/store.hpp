#pragma once
// Frobbits.Workflow.Store: makes sure the six ledgers of firm workflows exist under the
// evaluation root, each with its owner's header line. Writes no rows and reads nothing.
#include "corvane/core/result.hpp"

namespace frobbits::workflow {

// Ensures "workflows.tsv", "workflow-stages.tsv", "workflow-plans.tsv",
// "workflow-transitions.tsv", "workflow-workboard-links.tsv" and "firm-academy-attempts.tsv",
// in this order, all six even after a failure; returns the first message.
corvane::Result<void> ensureWorkflowStore();

}  // namespace frobbits::workflow
