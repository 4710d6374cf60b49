/*
 * Links workboard jobs to workflows and carries state between them in both directions. Outward,
 * syncLinkedWorkboardJobs writes a workflow's state and revision into the rows of its linked jobs.
 * Inward, syncExternalWorkboardStages reads the job rows, lets syncExternalStage copy finished
 * jobs onto waiting stages, derives the workflow state anew and hands workflow, stages and
 * transitions to storeStageChange together. The outward path finds its jobs through the links
 * ledger, while the inward path takes the job id from the stage's repository scope.
 */
#include "frobbits/workflow/workboard.hpp"

#include <algorithm>

#include "corvane/core/text.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workflow/store.hpp"
#include "frobbits/workflow/store/codec.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"

namespace frobbits::workflow {

namespace {

constexpr std::string_view kLinksFile = "workflow-workboard-links.tsv";
constexpr std::string_view kWorkboardPrefix = "workboard:";

std::vector<WorkflowWorkboardLink> linksOf(const std::vector<std::string_view>& lines,
                                           std::vector<std::string_view>* dropped) {
  std::vector<std::string_view> rows;
  rows.reserve(lines.size());
  // The header line has three fields as well, so parseLink would accept it as a link; it has to be
  // taken out before parsing.
  for (const auto line : lines)
    if (!line.starts_with("job-id\t")) rows.push_back(line);
  return store::mapMaybeRows(rows, parseLink, dropped);
}

}  // namespace

const std::string linkHeader = "job-id\tworkflow-id\tstamp";

std::string renderLink(const WorkflowWorkboardLink& link) {
  return store::joinTabs({link.linkJobId, link.linkWorkflowId, link.linkStamp});
}

std::optional<WorkflowWorkboardLink> parseLink(std::string_view line) {
  auto f = store::splitTabs(line);
  if (f.size() != 3) return std::nullopt;
  return WorkflowWorkboardLink{std::move(f[0]), std::move(f[1]), std::move(f[2])};
}

std::vector<WorkflowWorkboardLink> mapMaybeLink(const std::vector<std::string_view>& lines) {
  return linksOf(lines, nullptr);
}

corvane::Result<std::vector<WorkflowWorkboardLink>> readWorkflowWorkboardLinks() {
  // The text has to outlive the line views cut from it, so it is held here until the links are
  // built.
  auto text = store::readLedger(kLinksFile, linkHeader);
  if (!text) return corvane::fail(text.error());
  return mapMaybeLink(corvane::lineFeedLines(text.value()));
}

// These are the words syncExternalStage understands when it reads a job row: "returned" there
// becomes a failed stage.
std::string workflowWorkboardStatus(WorkflowState state) {
  switch (state) {
    case WorkflowState::WorkflowCompleted:
      return "completed";
    case WorkflowState::WorkflowBlocked:
      return "blocked";
    case WorkflowState::WorkflowFailed:
      return "returned";
    case WorkflowState::WorkflowPending:
    case WorkflowState::WorkflowRunning:
      break;
  }
  // A pending workflow is shown as running too, since the workboard status makes no difference
  // between the two.
  return "running";
}

void syncLinkedWorkboardJobs(std::string_view workflowId) {
  const auto workflow = store::workflowById(workflowId);
  const auto links = readWorkflowWorkboardLinks();
  // Without the workflow or the links no job row is touched, and the caller is not told.
  if (!workflow || !links) return;
  const std::string status = workflowWorkboardStatus(workflow.value().workflowState);
  const std::string revision = workflow.value().workflowCurrentRevision;
  for (const auto& link : links.value()) {
    // A workflow may have several linked jobs, so the loop goes on after a match; the outcome of
    // one update does not stop the next.
    if (link.linkWorkflowId != workflowId) continue;
    (void)workboard::updateWorkboardJob(link.linkJobId, [&](WorkboardRow row) {
      row.rowStatus = status;
      row.rowResultRef = revision;
      return row;
    });
  }
}

std::string linkWorkflowToWorkboard(std::string_view workflowId, std::string_view jobId) {
  // Both reads come before the first write, so an unknown workflow or an unreadable ledger ends
  // the command with nothing changed.
  const auto workflow = store::workflowById(workflowId);
  const auto links = readWorkflowWorkboardLinks();
  if (!workflow) return "workflow-link-workboard: " + workflow.error();
  if (!links) return "workflow-link-workboard: " + links.error();
  const WorkflowWorkboardLink link{std::string(jobId), std::string(workflowId), store::currentWorkflowStamp()};
  // The links are read again under the lock, so a link another command made meanwhile stays.
  const auto written = store::updateLedger(
      kLinksFile, linkHeader,
      [&](std::string_view text, std::vector<std::string>& rows,
          std::vector<std::string_view>& dropped) -> corvane::Result<bool> {
        // Lines that do not parse are collected in dropped, as they cannot be rendered again with
        // the other links.
        const auto current = linksOf(corvane::lineFeedLines(text), &dropped);
        // The new link goes first and older links of the same job are left out, so a job has one
        // workflow. Linking J1 to W2 after W1 leaves only J1 with W2, while other jobs of W1 keep
        // their links.
        rows.push_back(renderLink(link));
        for (const auto& other : current)
          if (other.linkJobId != jobId) rows.push_back(renderLink(other));
        return true;
      });
  const AccelerateWorkflow& w = workflow.value();
  const auto updated = workboard::updateWorkboardJob(jobId, [&](WorkboardRow row) {
    row.rowStatus = w.workflowState == WorkflowState::WorkflowCompleted ? "completed" : "running";
    row.rowOperator = w.workflowManager;
    // The old notes stay behind the new text, so a job linked twice shows both entries, the latest
    // first.
    row.rowNotes = "workflow=" + std::string(workflowId) + "; stages in workflow-stages.tsv; " + row.rowNotes;
    return row;
  });
  if (!written) return "workflow-link-workboard: failed\nerror: " + written.error();
  if (!updated) return "workflow-link-workboard: failed\nerror: " + updated.error();
  return "workflow-link-workboard: ok\nworkflow-id: " + std::string(workflowId) + "\njob-id: " + std::string(jobId);
}

// The prefix is optional and removed at most once: "workboard:J7" and "J7" both give "J7".
std::string dropWorkboardPrefix(std::string_view scope) {
  if (scope.starts_with(kWorkboardPrefix)) scope.remove_prefix(kWorkboardPrefix.size());
  return std::string(scope);
}

// Gives the stage back unchanged, old stamp included, unless it passes each test below and its job
// has a finished status. The caller relies on this to detect changes by comparing states.
WorkflowStage syncExternalStage(std::string_view stamp, const std::vector<std::string>& verifiedStageIds,
                                const std::vector<WorkboardRow>& rows, const WorkflowStage& stage) {
  if (stage.stageClass != "quarn-work") return stage;
  // A stage already mirrored as verified, blocked or failed stops here, so a repeated sync adds no
  // second transition for it.
  if (stage.stageState != StageState::StagePending && stage.stageState != StageState::StageAvailable) return stage;
  // A stage without dependencies passes; otherwise a single unverified one holds it back, even if
  // its job is already completed.
  for (const auto& dependency : stage.stageDependencies)
    if (std::find(verifiedStageIds.begin(), verifiedStageIds.end(), dependency) == verifiedStageIds.end())
      return stage;
  const std::string jobId = dropWorkboardPrefix(stage.stageRepositoryScope);
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const WorkboardRow& r) { return r.rowJobId == jobId; });
  if (row == rows.end()) return stage;
  WorkflowStage mirrored = stage;
  if (row->rowStatus == "completed") {
    mirrored.stageState = StageState::StageVerified;
  } else if (row->rowStatus == "blocked") {
    mirrored.stageState = StageState::StageBlocked;
    // The job's notes become the reason for the block; the completed case leaves an earlier
    // failure context as it was.
    mirrored.stageFailureContext = row->rowNotes;
  } else if (row->rowStatus == "returned") {
    mirrored.stageState = StageState::StageFailed;
    mirrored.stageFailureContext = row->rowNotes;
  } else {
    // Any other status, such as "running", means the job is not finished, so not even its evidence
    // is copied.
    return stage;
  }
  mirrored.stageEvidenceRef = row->rowEvidenceRef;
  mirrored.stageUpdatedAt = std::string(stamp);
  return mirrored;
}

// Only the from-state has to come from the earlier copy; operator, evidence and revision are those
// after the change.
WorkflowTransition externalTransition(const std::pair<WorkflowStage, WorkflowStage>& change) {
  const auto& [before, after] = change;
  return store::newTransition(before.stageWorkflowId, before.stageId, renderStageState(before.stageState),
                              renderStageState(after.stageState), after.stageAssignedOperator,
                              "linked Quarn workboard stage: " + dropWorkboardPrefix(after.stageRepositoryScope),
                              after.stageEvidenceRef, after.stageResultRevision);
}

corvane::Result<std::pair<AccelerateWorkflow, std::vector<WorkflowStage>>> syncExternalWorkboardStages(
    const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages) {
  const auto rows = workboard::readWorkboardRows();
  if (!rows) return corvane::fail(rows.error());
  // One stamp serves the mirrored stages and the workflow; newTransition reads the clock itself,
  // so a transition may carry a later one.
  const std::string stamp = store::currentWorkflowStamp();
  // Collected before any mirroring, so a stage verified in this pass does not yet release its
  // dependents. If B depends on A and both jobs are completed, the first call verifies A and the
  // next one B.
  std::vector<std::string> verified;
  for (const auto& s : stages)
    if (s.stageState == StageState::StageVerified) verified.push_back(s.stageId);
  std::vector<WorkflowStage> mirrored;
  mirrored.reserve(stages.size());
  std::vector<WorkflowTransition> transitions;
  for (const auto& s : stages) {
    mirrored.push_back(syncExternalStage(stamp, verified, rows.value(), s));
    if (mirrored.back().stageState != s.stageState) transitions.push_back(externalTransition({s, mirrored.back()}));
  }
  AccelerateWorkflow updated = workflow;
  // Derived from the mirrored stages, so the workflow state stored below already takes the job
  // results into account.
  updated.workflowState = deriveWorkflowState(mirrored);
  updated.workflowUpdatedAt = stamp;

  // Called even when no stage changed, so the workflow's new update time is handed over too; the
  // values are moved out only after this call.
  if (auto stored = storeStageChange(updated, mirrored, transitions); !stored) return corvane::fail(stored.error());
  return std::pair{std::move(updated), std::move(mirrored)};
}

// An empty result stands both for a job without a link and for links that could not be read.
std::string workflowForWorkboardJob(std::string_view jobId) {
  const auto links = readWorkflowWorkboardLinks();
  if (!links) return "";
  for (const auto& link : links.value())
    if (link.linkJobId == jobId) return link.linkWorkflowId;
  return "";
}

}  // namespace frobbits::workflow
