#pragma once
// Frobbits.Workflow.Routes: the workflow commands. The inspection commands look at the store
// without running any stage: `workflow-store` counts the ledgers' records, `firm-workflows`
// lists one firm's workflows, `workflow-state` shows one workflow. Each makes every read it
// needs before it chooses its report, and writes nothing but the ledgers a read creates.
#include <functional>
#include <string>
#include <string_view>

#include "frobbits/compile_target.hpp"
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

// The run commands. The compile target is read first, before the workflow id is looked at;
// without one nothing runs and no ledger is touched.
using CompileTargetAction = std::function<std::string(const CompileTarget&)>;
std::string withCompileTarget(std::string_view label, const CompileTargetAction& action);
// Brings the workboard jobs linked to the workflow up to date and hands the report back as is.
std::string syncAndReturn(std::string_view workflowId, const std::string& report);
// One round (respectively the bounded continuation) behind the gate, then the job sync.
using WorkflowRun = std::function<std::string(const CompileTarget&, const std::string& workflowId)>;
std::string workflowAdvanceRoute(const std::string& workflowId, const WorkflowRun& round = {});
std::string workflowContinueRoute(const std::string& workflowId, const WorkflowRun& continuation = {});

// Checks the firm and that the manager owns it, then hands the bounty and the manager to the
// accelerate run and returns its report unchanged.
using AccelerateRun = std::function<std::string(const std::string& bountyId, const std::string& operatorName)>;
std::string workflowCreateRoute(const std::string& bountyId, const std::string& firmId, const std::string& manager,
                                const AccelerateRun& run = {});
// Revises the workflow's earliest failed or blocked stage (by order, then ledger order).
using StageRevision = std::function<std::string(std::string_view workflowId, std::string_view stageId,
                                                std::string_view manager, std::string_view reason)>;
std::string workflowReplanRoute(const std::string& workflowId, const std::string& manager, const std::string& reason,
                                const StageRevision& revise = {});

}  // namespace frobbits::workflow
