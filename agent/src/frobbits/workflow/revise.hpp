#pragma once
// Frobbits.Workflow.Revise: the manager-governed changes of a workflow's plan. Reassignment puts
// one assigned, blocked or failed stage back into the pool, with no operator, while its attempts
// last; it counts no attempt and needs neither rank nor accelerate access.
#include <string>
#include <string_view>

namespace frobbits::workflow {

// `workflow-reassign`: "workflow-reassign: available" and the workflow summary, or the refusal
// of the first check that fails (workflow, owner, stage, retry budget) or the failed write.
std::string reassignWorkflowStage(std::string_view workflowId, std::string_view stageId, std::string_view manager);

}  // namespace frobbits::workflow
