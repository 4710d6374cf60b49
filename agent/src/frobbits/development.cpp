/*
 * Submits, continues and shows development jobs, answering in plain text. A submit finds or admits
 * the job's workboard row, stores the intent and passes on to the continue route, which gathers
 * target, intent, operator and workflow in that order before it runs the rounds and renders the
 * job's state. The workboard is the shared state: rows held here are snapshots, so they are read
 * again after a step that may have changed them. A completed job takes its own path, which either
 * just reports it or reopens it.
 */
#include "frobbits/development.hpp"

#include <array>

#include "frobbits/development/intent.hpp"
#include "frobbits/workboard/assign.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/submit.hpp"
#include "frobbits/workflow/execute.hpp"
#include "frobbits/workflow/workboard.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workflow/plan.hpp"

namespace frobbits::development {

namespace {

bool holds(std::string_view text, std::string_view marker) { return text.find(marker) != std::string_view::npos; }

constexpr std::string_view kNoOperator = "no qualified compiler-assistance operator";

// Gives a copy of the first matching row, which stays valid after the vector is gone but does not
// follow later updates.
std::optional<WorkboardRow> rowOf(const std::vector<WorkboardRow>& rows, std::string_view jobId) {
  for (const auto& row : rows)
    if (row.rowJobId == jobId) return row;
  return std::nullopt;
}

}  // namespace

// The order of the tests decides. "completed" and "pending" settle the answer by status alone;
// after them the result text outranks the status, so a "returned" row whose result holds
// "CANNOT-FIX" is "context-required", not an exhausted repair. A status not named here, such as
// "open", gives "none" when no marker is found.
std::string developmentBlockKind(const WorkboardRow& row) {
  if (row.rowStatus == "completed") return "none";
  if (row.rowStatus == "pending") return "provider-capacity";
  for (const std::string_view marker : {"NEEDS-CONTEXT", "CANNOT-FIX", "no .hs compiler location"})
    if (holds(row.rowResultRef, marker)) return "context-required";
  // A refused silencing pragma is the same kind of refusal as a shielded import.
  if (holds(row.rowResultRef, "shielding rejected") || holds(row.rowResultRef, "compiler-silencing pragma rejected"))
    return "policy-boundary";
  if (row.rowStatus == "blocked") return "capability-or-context";
  // The intent is read from the notes, so this marker must stay the same text that resumeCompleted
  // puts in front of them.
  if (row.rowStatus == "returned")
    return holds(row.rowNotes, "development-intent=implementation") ? "bounded-implementation-exhausted"
                                                                     : "bounded-repair-exhausted";
  return "none";
}

// The block kind is worked out from the row at each rendering and is not stored in it.
std::string renderDevelopmentState(const WorkboardRow& row) {
  using workflow::emptyAs;
  return "development-state: ok\njob-id: " + row.rowJobId + "\nstatus: " + row.rowStatus +
         "\noperator: " + emptyAs("unassigned", row.rowOperator) + "\nblock-kind: " + developmentBlockKind(row) +
         "\nupdated: " + row.rowUpdated + "\nevidence-ref: " + emptyAs("none", row.rowEvidenceRef) +
         "\nresult:\n" + emptyAs("none", row.rowResultRef) + "\nnotes: " + row.rowNotes + "\n";
}

std::string developmentStateRoute(std::string_view jobId) {
  if (auto ready = workboard::ensureWorkboardReady(); !ready)
    return "development-state: environment not ready\nerror: " + ready.error();
  const auto rows = workboard::readWorkboardRows();
  if (!rows) return "development-state: unavailable\nerror: " + rows.error();
  if (const auto row = rowOf(rows.value(), jobId)) return renderDevelopmentState(*row);
  return "development-state: unknown job: " + std::string(jobId);
}

// Only the workflow rounds go through this seam; the routes call the workboard and the other
// workflow functions directly, so substituted services do not replace those.
DevelopmentServices realDevelopmentServices() {
  return {[](const CompileTarget& target, const std::string& id) { return workflow::continueWorkflow(target, id); }};
}

std::string developmentUsage() {
  return "development-submit <job-id> [--implementation|--repair] <objective...>\n"
         "development-state <job-id>\n"
         "development-continue <job-id>\n"
         "Implementation is the default and requires an accepted Veyrin landing; --repair may verify an "
         "already-clean repository.\n"
         "The job is persisted, linked to an Zuriduraza firm workflow, and serviced by Frobbit through Pallex and "
         "Veyrin.\n";
}

// The values are positional and must keep the order of WorldJob's members. The attempt limit comes
// from the manifest target, so it is 3 when "compile-attempts" is absent.
WorldJob developmentJob(const CompileTarget& target, DevelopmentIntent intent, const std::string& jobId,
                        const std::string& title) {
  const bool repair = intent == DevelopmentIntent::DevelopmentRepair;
  return WorldJob{jobId,
                  title,
                  "open",
                  developmentRank(intent),
                  {"haskell"},
                  0,
                  target.ctMaxAttempts,
                  10,
                  repair ? "compile-clean governed repository or precise blocked evidence"
                         : "accepted governed implementation landing followed by a clean Veyrin vaziroz"};
}

// A row without an operator comes in two forms, an empty field and the word "unassigned"; both
// must be tested.
bool assignedOperator(const WorkboardRow& row) { return !row.rowOperator.empty() && row.rowOperator != "unassigned"; }

// One stamp serves both the row and the event, so the two carry the same time. The reason goes
// into the notes, not the result, so developmentBlockKind finds no marker in it and works from the
// "blocked" status.
std::string persistCapabilityBlock(const std::string& jobId) {
  const std::string stamp = workboard::currentStamp();
  (void)workboard::updateWorkboardJob(jobId, [&](WorkboardRow row) {
    row.rowStatus = "blocked";
    row.rowUpdated = stamp;
    row.rowNotes = std::string(kNoOperator);
    return row;
  });
  (void)workboard::appendWorkboardEvent(stamp, jobId, "blocked", "unassigned", "", kNoOperator);
  return "block-kind: capability\nreason: " + std::string(kNoOperator);
}

// Safe to repeat in the sense that an operator already on the row is kept and no new assignment is
// tried. Of the statuses only "completed" is refused, so a job blocked earlier for want of an
// operator gets another try.
corvane::Result<std::string> ensureDevelopmentAssignment(const std::string& jobId) {
  const auto rows = workboard::readWorkboardRows();
  if (!rows) return corvane::fail(rows.error());
  const auto row = rowOf(rows.value(), jobId);
  if (!row) return corvane::fail("unknown workboard job: " + jobId);
  if (row->rowStatus == "completed") return corvane::fail("job is already completed; inspect development-state");
  if (assignedOperator(*row)) return row->rowOperator;
  (void)workboard::workboardAutoAssignRoute(jobId);
  // The assignment's own answer is not examined; whether it worked is judged by reading the row
  // again. A vanished row and a still unassigned one both end as a capability block.
  const auto again = workboard::readWorkboardRows();
  if (!again) return corvane::fail(again.error());
  const auto assigned = rowOf(again.value(), jobId);
  if (!assigned || !assignedOperator(*assigned)) return corvane::fail(persistCapabilityBlock(jobId));
  return assigned->rowOperator;
}

// Each step uses what the earlier ones gave: the workflow needs the target, the operator and the
// intent. "finished" in the answer says that the rounds have ended, not that the job is completed;
// the status in the appended state tells that.
std::string developmentContinueRoute(const std::string& jobId, const DevelopmentServices& services) {
  const auto target = readCompileTarget();
  if (!target) return "development-continue: compile target unavailable\nerror: " + target.error();
  if (!target.value()) return "development-continue: configure the manifest compile target first";
  const auto intent = developmentIntentForJob(jobId);
  if (!intent) return "development-continue: intent unavailable\nerror: " + intent.error();
  const auto operatorName = ensureDevelopmentAssignment(jobId);
  if (!operatorName) return "development-continue: blocked\n" + operatorName.error();
  const auto workflowId = ensureDevelopmentWorkflow(*target.value(), jobId, operatorName.value(), intent.value());
  if (!workflowId) return "development-continue: workflow unavailable\nerror: " + workflowId.error();
  const std::string rounds = services.continueWorkflow(*target.value(), workflowId.value());
  // Must come before the state is read, or the answer could show the row as it stood before the
  // workflow's outcome reached it.
  workflow::syncLinkedWorkboardJobs(workflowId.value());
  const std::string state = developmentStateRoute(jobId);
  // "initial-operator" is the one found before the rounds; the operator in the state below it
  // comes from the row read afterwards.
  return "development-continue: finished\nintent: " + developmentIntentName(intent.value()) +
         "\nworkflow-id: " + workflowId.value() + "\ninitial-operator: " + operatorName.value() + "\n" + rounds +
         "\n" + state + "\n";
}

// Only an implementation request whose recovery answers true starts work again. The state text is
// rendered from the caller's row before the recovery is tried, so the other answers show the job
// as it was found.
std::string resumeCompleted(DevelopmentIntent intent, const WorkboardRow& row, const DevelopmentServices& services) {
  const std::string state = renderDevelopmentState(row);
  if (intent == DevelopmentIntent::DevelopmentRepair)
    return "development-submit: existing completed repair job\n" + state;
  const auto recovered = recoverFalseCleanVerification(row);
  if (!recovered)
    return "development-submit: completed job is not recoverable\nerror: " + recovered.error() + "\n" + state;
  if (!recovered.value()) return "development-submit: existing completed implementation job\n" + state;
  (void)workboard::updateWorkboardJob(row.rowJobId, [](WorkboardRow r) {
    // The update works on the row handed to the lambda, not on the older `row`, so changes made by
    // the recovery are kept. Notes "x" become "development-intent=implementation; x".
    r.rowNotes = "development-intent=implementation; " + r.rowNotes;
    return r;
  });
  // The continue route refuses a job that still reads "completed", so it depends on the recovery
  // having changed that status.
  return "development-submit: reopened false clean-build verification with a replacement implementation workflow\n" +
         developmentContinueRoute(row.rowJobId, services);
}

std::string developmentSubmitRoute(const std::vector<std::string>& words, const DevelopmentServices& services) {
  if (words.empty()) return developmentUsage();
  const std::string& jobId = words.front();
  // The request is parsed before the workboard is touched, so a malformed one leaves no job
  // behind.
  const auto request = parseDevelopmentRequest({words.begin() + 1, words.end()});
  if (!request) return "development-submit: " + request.error() + "\n" + developmentUsage();
  const auto [intent, objectiveWords] = request.value();
  if (auto ready = workboard::ensureWorkboardReady(); !ready)
    return "development-submit: environment not ready\nerror: " + ready.error();
  const auto target = readCompileTarget();
  if (!target) return "development-submit: compile target unavailable\nerror: " + target.error();
  if (!target.value()) return "development-submit: configure the manifest compile target first";
  const auto rows = workboard::readWorkboardRows();
  if (!rows) return "development-submit: workboard unavailable\nerror: " + rows.error();
  const auto row = rowOf(rows.value(), jobId);
  if (row && row->rowStatus == "completed") return resumeCompleted(intent, *row, services);
  constexpr std::string_view resumed = "development-submit: resumed existing job";
  std::string opening;
  // For an existing row the objective words of this request are not used; they only form the title
  // of a newly admitted job.
  if (row) {
    opening = std::string(resumed);
  } else {
    const auto job = developmentJob(*target.value(), intent, jobId, developmentObjectiveFor(intent, objectiveWords));
    // The label passed here reappears in the prefix tested below, so the two must change together.
    opening = workboard::admitJobs("development-submit", {job});
    // Only a clean admission goes on; the job id is echoed in the text, so its words must not
    // decide.
    if (!opening.starts_with("development-submit: ok\n")) return opening;
  }
  (void)persistDevelopmentIntent(jobId, intent);
  // The continue route takes no intent but looks it up by job id, so the intent has to be stored
  // before this call.
  return opening + "\n" + developmentContinueRoute(jobId, services);
}

}  // namespace frobbits::development
