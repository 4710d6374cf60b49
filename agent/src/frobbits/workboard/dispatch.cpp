#include "frobbits/workboard/dispatch.hpp"

#include <exception>
#include <optional>
#include <utility>

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbit/quarn_batch.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/routes/jobs.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/collect.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles.hpp"
#include "frobbits/workboard/return_files.hpp"

namespace frobbits::workboard {

namespace {

constexpr std::string_view kRunningNote = "submitted to quarn batch";
constexpr std::string_view kReturnedNote = "workboard-dispatch returned";
constexpr std::string_view kFeedbackSource = "frobbits-workboard";
constexpr std::size_t kOutcomeNoteResult = 160;

// One mark of a job's row; the results of marks, events and profile updates are records of
// the dispatch, not conditions of it, so none of them stops the batch.
void markRow(const std::string& jobId, const std::function<void(WorkboardRow&)>& mark) {
  (void)updateWorkboardJob(jobId, [&](WorkboardRow row) {
    mark(row);
    return row;
  });
}

// The running and the failure mark: status, stamp and note on the row, and the same in an event
// naming the row's operator.
void markAndRecord(const std::string& jobId, const std::string& status, const std::string& stamp,
                   const std::string& note) {
  // The operator is the first row's, as the mark finds it: no read of its own.
  std::optional<std::string> operatorName;
  markRow(jobId, [&](WorkboardRow& row) {
    if (!operatorName) operatorName = row.rowOperator;
    row.rowStatus = status;
    row.rowUpdated = stamp;
    row.rowNotes = note;
  });
  (void)appendWorkboardEvent(stamp, jobId, status, operatorName.value_or(""), "", note);
}

// Quarn or its resolver being there but not startable fails the batch like any other reason,
// so every job is marked failed instead of being left "running" by an aborted command.
corvane::Result<frobbit::QuarnBatchResult> runBatch(const std::vector<frobbit::BatchJob>& entries) {
  try {
    return frobbit::submitWorkboardBatchViaQuarn(entries);
  } catch (const std::exception& e) {
    return corvane::fail(e.what());
  }
}

std::string feedbackOf(const std::string& quarnJobId, const std::string& status) {
  try {
    return frobbit::reportQuarnBatchOutcome(quarnJobId, status, feedbackScore(status), std::string(kFeedbackSource));
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace

std::string collectedOutcomeStatus(std::string_view collected) {
  // A result that never came is no completed job: the row, event, bundle, profile and feedback
  // all say it failed.
  return frobbit::isFailedQuarnRunText(collected) ? "failed" : workboardOutcomeStatus(collected);
}

std::int64_t feedbackScore(std::string_view status) {
  return status == "returned" || status == "completed" || status == "done" ? 70 : 0;
}

std::string dispatchAssignedJobs(const std::vector<WorldJob>& jobs) { return dispatchAssignedJobsWithWork(jobs).report; }

DispatchOutcome dispatchAssignedJobsWithWork(const std::vector<WorldJob>& jobs) {
  const std::string started = currentStamp();
  for (const auto& job : jobs) markAndRecord(job.jobId, "running", started, std::string(kRunningNote));

  std::vector<frobbit::BatchJob> entries;
  entries.reserve(jobs.size());
  for (const auto& job : jobs)
    entries.emplace_back(job.jobId, routes::workboardJobPayloadForOperator(job, workboardRowOperator(job.jobId)));
  const auto outcome = runBatch(entries);
  const std::string report = renderWorkboardDispatch(static_cast<std::int64_t>(jobs.size()), jobs, outcome);

  if (!outcome) {
    const std::string failed = currentStamp();
    const std::string note = "dispatch failed: " + std::string(corvane::trimStartView(outcome.error()));
    for (const auto& job : jobs) {
      markAndRecord(job.jobId, "failed", failed, note);
      maybeApplyProfileForJob(job.jobId, "failed");
    }
    return DispatchOutcome{report, std::nullopt};
  }

  const auto& collected = outcome.value().quarnBatchCollected;
  const std::string recordId = "dispatch-" + transcriptHash(report);
  const std::string evidenceRef = recordId + "-transcript.txt";
  struct Outcome {
    std::string status;
    std::string rendered;
  };
  std::vector<Outcome> outcomes;
  outcomes.reserve(collected.size());
  for (const auto& [jobId, quarnJobId, text] : collected)
    outcomes.push_back({collectedOutcomeStatus(text), renderCollectedOutput(text)});

  std::vector<std::pair<std::string, std::string>> bundles;  // job id, bundle reference
  for (std::size_t i = 0; i < collected.size(); ++i) {
    const auto& [jobId, quarnJobId, text] = collected[i];
    auto written = writeWorkboardReturnBundle(recordId, {jobId, quarnJobId, outcomes[i].rendered, outcomes[i].status});
    bundles.emplace_back(jobId, written ? written.value() : std::string());
  }
  const auto bundleOf = [&](const std::string& jobId) {
    for (const auto& [id, ref] : bundles)
      if (id == jobId) return ref;
    return std::string();
  };
  for (std::size_t i = 0; i < collected.size(); ++i) {
    // Named references, not structured bindings: the lambda below captures them, which older
    // compilers (clang before 16) refuse for bindings.
    const std::string& jobId = std::get<0>(collected[i]);
    const std::string& quarnJobId = std::get<1>(collected[i]);
    markRow(jobId, [&](WorkboardRow& row) {
      row.rowStatus = outcomes[i].status;
      row.rowUpdated = recordId;
      row.rowResultRef = bundleOf(jobId);
      row.rowEvidenceRef = evidenceRef;
      row.rowQuarnJobId = quarnJobId;
      row.rowNotes = kReturnedNote;
    });
    maybeApplyProfileForJob(jobId, outcomes[i].status);
  }

  const std::string finished = currentStamp();
  for (std::size_t i = 0; i < collected.size(); ++i) {
    const auto& [jobId, quarnJobId, text] = collected[i];
    (void)appendWorkboardEvent(finished, jobId, outcomes[i].status, workboardRowOperator(jobId), evidenceRef,
                               "quarn-job-id=" + quarnJobId + "; result=" +
                                   corvane::utf8::take(outcomes[i].rendered, kOutcomeNoteResult));
  }

  std::string feedback;
  for (std::size_t i = 0; i < collected.size(); ++i) {
    const auto& [jobId, quarnJobId, text] = collected[i];
    feedback += indentBlock("  ", feedbackOf(quarnJobId, outcomes[i].status)) + "\n";
  }

  std::vector<std::string> ids;
  ids.reserve(jobs.size());
  for (const auto& job : jobs) ids.push_back(job.jobId);
  const std::string landed =
      landEvalRecord(EvalRecordKind::EvalDispatch, recordId, transcriptHash(report), report,
                     dispatchGearboxText(outcome.value()),
                     {{"linked-jobs", commaList(ids)}, {"provider", "quarn:batch-components/1"}}, std::nullopt);
  return DispatchOutcome{report + "\nquarn-learning-feedback:\n" + feedback + "\n" + landed,
                         outcome.value().quarnBatchWorkReport};
}

}  // namespace frobbits::workboard
