#pragma once
// Frobbits.Workboard.Dispatch: sending assigned workboard jobs to Quarn as one batch and
// recording every outcome: the job's row and events, a return bundle, the agent's profile, the
// learning feedback Quarn receives, and one dispatch evaluation record for the batch. A failed
// batch marks every job failed and records nothing further.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frobbits/types.hpp"

namespace frobbits::workboard {

// Sends the jobs, in order, as one batch and returns the whole report; a failed batch is told
// inside the report. Callers pass at least one job.
std::string dispatchAssignedJobs(const std::vector<WorldJob>& jobs);

// The dispatch report together with the batch tool's own work report (none when the batch
// failed). Callers that charge for the batch read its figures from the work report, never
// from the dispatch report, which also carries text the model wrote.
struct DispatchOutcome {
  std::string report;
  std::optional<std::string> workReport;
};
DispatchOutcome dispatchAssignedJobsWithWork(const std::vector<WorldJob>& jobs);

// The outcome of one collected job: "failed" when its collect run failed (the text is that
// run's failure text), else `workboardOutcomeStatus` of the text.
std::string collectedOutcomeStatus(std::string_view collected);

// 70 for "returned", "completed" and "done" (exactly), 0 for anything else.
std::int64_t feedbackScore(std::string_view status);

// What the dispatch command hands its selection to; dispatchAssignedJobs unless a caller (a
// test) passes its own.
using Dispatcher = std::function<std::string(const std::vector<WorldJob>&)>;

}  // namespace frobbits::workboard
