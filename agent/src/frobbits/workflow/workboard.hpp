#pragma once
// Frobbits.Workflow.Workboard: the mirror between firm workflows and workboard jobs. The links
// ledger "workflow-workboard-links.tsv" records which workflow carries which job (a job has at
// most one link; the newest stands first). Linking and the sync push a workflow's state into
// its jobs' rows; the quarn-work mirroring pulls the outcome of the job that a "quarn-work"
// stage names in its scope ("workboard:<job-id>") into that stage. Workboard rows change only
// through the workboard's own locked update.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "frobbits/types.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow {

// The link of a workboard job to the workflow that carries it.
struct WorkflowWorkboardLink {
  std::string linkJobId;
  std::string linkWorkflowId;
  std::string linkStamp;
};
CORVANE_RECORD(WorkflowWorkboardLink, linkJobId, linkWorkflowId, linkStamp)

// "job-id\tworkflow-id\tstamp".
extern const std::string linkHeader;

std::string renderLink(const WorkflowWorkboardLink& link);
// Exactly three TAB-separated fields, taken as they stand.
std::optional<WorkflowWorkboardLink> parseLink(std::string_view line);
// The links of the lines, skipping empty and header lines (this ledger's "job-id" + TAB too).
std::vector<WorkflowWorkboardLink> mapMaybeLink(const std::vector<std::string_view>& lines);
// Every link in file order; the ledger is created with its header when missing.
corvane::Result<std::vector<WorkflowWorkboardLink>> readWorkflowWorkboardLinks();

// The job status a workflow state stands for: pending and running "running", completed
// "completed", blocked "blocked", failed "returned".
std::string workflowWorkboardStatus(WorkflowState state);
// Gives every job linked to the workflow its status and the workflow's current revision as
// result reference. Reports nothing; a failed read or update is passed over.
void syncLinkedWorkboardJobs(std::string_view workflowId);
// `workflow-link-workboard`: links the job to the workflow (its older links go) and marks the
// job's row running (completed for a completed workflow) under the workflow's manager, the
// notes led by "workflow=<id>; stages in workflow-stages.tsv; ".
std::string linkWorkflowToWorkboard(std::string_view workflowId, std::string_view jobId);

// The text after one leading "workboard:", or the text unchanged.
std::string dropWorkboardPrefix(std::string_view scope);
// A pending or available "quarn-work" stage whose dependencies are all in `verifiedStageIds`
// takes the outcome of the first row of its job: "completed" verified, "blocked" blocked,
// "returned" failed, with the row's evidence (and, when not completed, its notes as failure
// context) and the stamp. Any other stage, status or a missing row leaves it as it is.
WorkflowStage syncExternalStage(std::string_view stamp, const std::vector<std::string>& verifiedStageIds,
                                const std::vector<WorkboardRow>& rows, const WorkflowStage& stage);
// The transition of one mirrored stage (before, after), reason "linked Quarn workboard stage: "
// and the job id.
WorkflowTransition externalTransition(const std::pair<WorkflowStage, WorkflowStage>& change);
// One mirroring round over a workflow and its stages: the workboard read once, every stage
// mirrored against the stages verified before the round, the workflow's state derived again,
// the workflow and stages stored and one transition per changed stage appended. Every write is
// attempted; the first failure is the result.
corvane::Result<std::pair<AccelerateWorkflow, std::vector<WorkflowStage>>> syncExternalWorkboardStages(
    const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages);
// The workflow of the job's newest link, or "" when none (or the links cannot be read).
std::string workflowForWorkboardJob(std::string_view jobId);

}  // namespace frobbits::workflow
