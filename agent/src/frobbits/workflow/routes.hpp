#pragma once
// Frobbits.Workflow.Routes: the workflow commands. The inspection commands look at the store
// without running any stage: `workflow-store` counts the ledgers' records, `firm-workflows`
// lists one firm's workflows, `workflow-state` shows one workflow. Each makes every read it
// needs before it chooses its report, and writes nothing but the ledgers a read creates.
#include <string>
#include <string_view>

#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow {

// "workflow-store: ok" and the counts of workflows, stages, plans, transitions and
// workboard-links, or "workflow-store: failed" and "error: <message>" (no final line feed).
std::string workflowStoreStatusRoute();
// "firm-workflows: <firm>" and one line per workflow of the firm, most recently stored first,
// or "  none".
std::string firmWorkflowsRoute(std::string_view firmId);
// "  <id> source=<kind>:<source> state=<stored state> manager=<manager> | <accelerator cursor>".
std::string renderFirmWorkflowLine(const AccelerateWorkflow& workflow);
// The summary of the workflow (all its stages), then its plan-version and transition counts and
// its accelerator lines; "workflow-state: <message>" when a read fails.
std::string workflowStateRoute(std::string_view workflowId);

}  // namespace frobbits::workflow
