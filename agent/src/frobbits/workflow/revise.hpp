#pragma once
// Frobbits.Workflow.Revise: the manager-governed changes of a workflow's plan. Reassignment puts
// one assigned, blocked or failed stage back into the pool, with no operator, while its attempts
// last; it counts no attempt and needs neither rank nor accelerate access. Revision has Pallex
// replan the rest of a workflow around a failed or blocked stage: the owning Vadire manager's
// revision plan goes to "accelerate-file" in a temporary file, and an accepted plan lands an
// evidence record and a new plan version that supersedes every unverified stage.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow {

// `workflow-reassign`: "workflow-reassign: available" and the workflow summary, or the refusal
// of the first check that fails (workflow, owner, stage, retry budget) or the failed write.
std::string reassignWorkflowStage(std::string_view workflowId, std::string_view stageId, std::string_view manager);

// The catalogue bounty of the workflow's source id, or one built for the revision.
VadireBounty revisionBounty(const AccelerateWorkflow& workflow);
// The objectives of the unverified stages from the failed stage's order on, in stage order; the
// failed stage's carries its failure context after "; revise using compiler evidence: ".
std::vector<std::string> revisionObjectives(const std::vector<WorkflowStage>& stages, const WorkflowStage& failed);
// Runs the action on the path of a temporary "frobbits-workflow-revision-" file holding the
// text, removed on every way out.
std::string withRevisionFile(std::string_view text, const std::function<std::string(const std::string&)>& action);
// Lands the revision's evidence record, then the new plan version; the command's report.
std::string persistRevision(const AccelerateWorkflow& workflow, const WorkflowStage& failed, std::string_view reason,
                            const std::vector<std::string>& objectives, std::string_view output);
// The "accelerate" tool or an owned "accelerate-planner"; else the refusal text.
corvane::Result<void> managerAccelerateAccess(const FrobbitOperator& manager);
// The manager's checks, the Pallex call and the acceptance test.
std::string runRevision(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                        const WorkflowStage& target, std::string_view reason);
// `workflow-revise <workflow-id> <stage-id> <manager> <reason>`: the whole report.
std::string reviseWorkflowThroughPallex(std::string_view workflowId, std::string_view stageId, std::string_view manager,
                                        std::string_view reason);

}  // namespace frobbits::workflow
