/*
 * Carries a job's intent from command words to its workboard row and back. Parsing picks the
 * intent and strips the flags, persisting writes a marker into the row's notes, and lookup trusts
 * an active workflow first and those notes second. A separate path takes a completed job whose
 * workflow landed nothing and opens its row again as an implementation, which a later lookup
 * through the notes then finds.
 */
#include "frobbits/development/intent.hpp"

#include <algorithm>

#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/workboard.hpp"

namespace frobbits::development {

namespace {

constexpr std::string_view kRepairFlag = "--repair";
constexpr std::string_view kImplementationFlag = "--implementation";
constexpr std::string_view kRepairMarker = "development-intent=repair";
constexpr std::string_view kImplementationMarker = "development-intent=implementation";

bool holds(const std::vector<std::string>& arguments, std::string_view word) {
  // Compares whole arguments, so "--repair=now" is not the flag and stays among the words.
  return std::find(arguments.begin(), arguments.end(), word) != arguments.end();
}

}  // namespace

corvane::Result<std::pair<DevelopmentIntent, std::vector<std::string>>> parseDevelopmentRequest(
    const std::vector<std::string>& arguments) {
  const bool repair = holds(arguments, kRepairFlag);
  // Only this pairing is refused: repeating one flag changes nothing, and no flag at all means the
  // same as --implementation.
  if (repair && holds(arguments, kImplementationFlag))
    return corvane::fail("choose either --repair or --implementation");
  return std::pair{repair ? DevelopmentIntent::DevelopmentRepair : DevelopmentIntent::DevelopmentImplementation,
                   withoutIntentFlags(arguments)};
}

std::vector<std::string> withoutIntentFlags(const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  for (const auto& a : arguments)
    if (a != kRepairFlag && a != kImplementationFlag) words.push_back(a);
  return words;
}

std::string developmentObjectiveFor(DevelopmentIntent intent, const std::vector<std::string>& words) {
  if (words.empty())
    return intent == DevelopmentIntent::DevelopmentRepair
               ? "restore the current submission to a clean Veyrin vaziroz"
               : "complete the bounded implementation through an accepted Veyrin landing";
  std::string objective;
  for (const auto& w : words) {
    // Tests the text built so far, not the position: {"", "fix"} gives "fix", while {"fix", "",
    // "it"} keeps two blanks between the words.
    if (!objective.empty()) objective += ' ';
    objective += w;
  }
  return objective;
}

Rank developmentRank(DevelopmentIntent intent) {
  return intent == DevelopmentIntent::DevelopmentRepair ? Rank::Frobbit : Rank::Vadire;
}

corvane::Result<void> persistDevelopmentIntent(std::string_view jobId, DevelopmentIntent intent) {
  return workboard::updateWorkboardJob(jobId, [&](WorkboardRow row) {
    // The marker goes in front and older ones stay, so a job recorded as repair and then as
    // implementation carries both; developmentIntentForJob reads such notes as implementation,
    // whatever their order.
    row.rowNotes = "development-intent=" + developmentIntentName(intent) + "; " + row.rowNotes;
    return row;
  });
}

corvane::Result<DevelopmentIntent> developmentIntentForJob(std::string_view jobId) {
  const auto active = workflow::activeWorkflowForSource("development", jobId);
  if (!active) return corvane::fail(active.error());
  // A failure to read the active workflow's intent is returned as it is; the notes are consulted
  // only when no workflow is active.
  if (active.value()) return developmentWorkflowIntent(*active.value());
  const auto rows = workboard::readWorkboardRows();
  if (!rows) return corvane::fail(rows.error());
  const auto row = std::find_if(rows.value().begin(), rows.value().end(),
                                [&](const WorkboardRow& r) { return r.rowJobId == jobId; });
  if (row == rows.value().end()) return corvane::fail("unknown workboard job: " + std::string(jobId));
  const bool repair = row->rowNotes.find(kRepairMarker) != std::string::npos;
  const bool implementation = row->rowNotes.find(kImplementationMarker) != std::string::npos;
  return repair && !implementation ? DevelopmentIntent::DevelopmentRepair : DevelopmentIntent::DevelopmentImplementation;
}

bool falseCleanVerification(const workflow::AccelerateWorkflow& w, const std::vector<workflow::WorkflowStage>& stages) {
  // The empty check matters because std::all_of is true for an empty range, which would count a
  // workflow without stages as a false verification.
  if (w.workflowState != workflow::WorkflowState::WorkflowCompleted || stages.empty()) return false;
  return std::all_of(stages.begin(), stages.end(), [](const workflow::WorkflowStage& s) {
    return s.stageState == workflow::StageState::StageVerified && s.stageClass == "repair-or-verify" &&
           s.stageLandedDiffRef.empty();
  });
}

WorkboardRow reopenRow(std::string_view stamp, std::string_view previousWorkflowId, const WorkboardRow& row) {
  WorkboardRow reopened = row;
  reopened.rowStatus = "open";
  reopened.rowUpdated = std::string(stamp);
  reopened.rowResultRef.clear();
  reopened.rowEvidenceRef.clear();
  // Replaces the notes instead of adding to them, so an old repair marker does not survive; for
  // workflow W7 they read "development-intent=implementation; previous-false-verification=W7".
  reopened.rowNotes = "development-intent=implementation; previous-false-verification=" + std::string(previousWorkflowId);
  return reopened;
}

corvane::Result<bool> recoverFalseCleanVerification(const WorkboardRow& row) {
  const std::string workflowId = workflow::workflowForWorkboardJob(row.rowJobId);
  if (workflowId.empty()) return corvane::fail("completed job has no linked workflow");
  const auto linked = workflow::store::workflowById(workflowId);
  const auto allStages = workflow::store::readWorkflowStages();
  if (!linked) return corvane::fail(linked.error());
  if (!allStages) return corvane::fail(allStages.error());
  std::vector<workflow::WorkflowStage> stages;
  for (const auto& s : allStages.value())
    if (s.stageWorkflowId == workflowId) stages.push_back(s);
  // Nothing has been written up to here. False is a successful answer, distinct from the failures
  // above.
  if (!falseCleanVerification(linked.value(), stages)) return false;
  const std::string stamp = workboard::currentStamp();
  // The change is applied to the row the update hands in, not to the caller's copy. The event
  // below takes the evidence reference from the caller's row, which still holds what the reopened
  // one has lost.
  const auto reopened = workboard::updateWorkboardJob(
      row.rowJobId, [&](const WorkboardRow& stored) { return reopenRow(stamp, workflowId, stored); });
  (void)workboard::appendWorkboardEvent(stamp, row.rowJobId, "reopened", row.rowOperator, row.rowEvidenceRef,
                                        "false clean-build verification preserved as " + workflowId);
  if (!reopened) return corvane::fail(reopened.error());
  return true;
}

}  // namespace frobbits::development
