#pragma once
// Frobbits.Workflow.Revise: the manager-governed changes of a workflow's plan.
//  - Plan revision: the owning Vadire manager with accelerate access has Pallex replan the rest
//    of a workflow around a failed or blocked stage. The revision plan reaches Pallex's
//    "accelerate-file" through a temporary file; an accepted revision lands an assessment
//    record and the next plan version.
//  - Reassignment: one assigned, blocked or failed stage goes back into the pool, with no
//    operator, while its attempts last; it counts no attempt and needs neither rank nor access.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow {

// The catalogue bounty whose id is the workflow's source id, else a "workflow revision" bounty
// of that id whose prompt is "Revise failed stages for <kind>:<source>".
VadireBounty revisionBounty(const AccelerateWorkflow& workflow);
// The objectives of the stages by order from the failed stage's order on, verified and
// superseded ones left out; the failed stage's own carries "; revise using compiler evidence: "
// and its failure context when it has one.
std::vector<std::string> revisionObjectives(const std::vector<WorkflowStage>& stages, const WorkflowStage& failed);
// Runs the action on the path of a new "frobbits-workflow-revision-" file in the temporary
// folder holding the text, and removes the file on every way out.
std::string withRevisionFile(std::string_view text, const std::function<std::string(const std::string& path)>& action);
// An accepted revision: its assessment record ("workflow-replan-<id>-<hash>"), then the next
// plan version; "workflow-revise: accepted" and the summary, or the persistence failure.
std::string persistRevision(const AccelerateWorkflow& workflow, const WorkflowStage& failed, std::string_view reason,
                            const std::vector<std::string>& objectives, std::string_view output);
// `workflow-revise`: the owner's revision of a failed or blocked stage through Pallex.
std::string reviseWorkflowThroughPallex(std::string_view workflowId, std::string_view stageId,
                                        std::string_view manager, std::string_view reason);
// The manager's checks, the Pallex run and its verdict, for a stage already checked.
std::string runRevision(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages,
                        const WorkflowStage& target, std::string_view reason);
// The "accelerate" tool, or else an "accelerate-planner" powerup.
corvane::Result<void> managerAccelerateAccess(const FrobbitOperator& manager);

// `workflow-reassign`: "workflow-reassign: available" and the workflow summary, or the refusal
// of the first check that fails (workflow, owner, stage, retry budget) or the failed write.
std::string reassignWorkflowStage(std::string_view workflowId, std::string_view stageId, std::string_view manager);

}  // namespace frobbits::workflow
