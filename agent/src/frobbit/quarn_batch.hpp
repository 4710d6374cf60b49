#pragma once
// Frobbit.QuarnBatch: one batch of workboard jobs run through Quarn inside one command:
// submit every job with the fixed batch charge, drive adaptive rounds of status queries and
// "work --auto" runs until every job is terminal, collect every job, and render the work
// report of the rounds. Feedback on one collected job is a call of its own. Nothing here
// writes a file; the workboard dispatch records the outcome.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"

namespace frobbit {

using BatchJob = std::pair<std::string, std::string>;      // workboard job id, payload
using SubmittedJob = std::pair<std::string, std::string>;  // workboard job id, Quarn job id
// Workboard job id, Quarn job id and the reply of the job's collect run.
using CollectedJob = std::tuple<std::string, std::string, std::string>;

struct QuarnBatchResult {
  std::string quarnBatchWorkReport;
  std::vector<CollectedJob> quarnBatchCollected;
};
CORVANE_RECORD(QuarnBatchResult, quarnBatchWorkReport, quarnBatchCollected)

// The seven lines sent whole with every submission.
std::string workboardBatchCharge();

// Resolves Quarn once, submits every job, runs the rounds and collects every job. A refused
// submission, a stalled or unterminated round leaves the accepted jobs as they are.
corvane::Result<QuarnBatchResult> submitWorkboardBatchViaQuarn(const std::vector<BatchJob>& jobs);
// A refusal is "quarn submit-job refused for <job id>: <whole reply>".
corvane::Result<SubmittedJob> submitOneWorkboardJob(const std::string& program, const BatchJob& job);
CollectedJob collectOne(const std::string& program, const SubmittedJob& job);
// Status rounds over every id, then at most one work run per round while `roundBudget` lasts;
// gives every work reply, oldest first. `repliesNewestFirst` are the replies so far.
corvane::Result<std::vector<std::string>> adaptiveWork(const std::string& program,
                                                       const std::vector<std::string>& quarnJobIds,
                                                       std::int64_t roundBudget,
                                                       std::vector<std::string> repliesNewestFirst);
// "done", "dead", "cancelled" or "lost", exactly.
bool terminalState(std::string_view reply);
// N when the reply's first line is exactly "worked" and a number N; otherwise 0.
std::int64_t workedCount(std::string_view reply);
// "batch-feedback" with the id, status, score and source; "batch-feedback: unavailable: <message>"
// when Quarn cannot be resolved.
std::string reportQuarnBatchOutcome(const std::string& quarnJobId, const std::string& status, std::int64_t score,
                                    const std::string& source);

// --- work report ---
// The value of the first line that begins with `key` and carries one readable integer; 0 when
// none does.
std::int64_t metric(std::string_view key, std::string_view roundOutput);
// The wrapping sum of metric over the outputs.
std::int64_t sumMetric(std::string_view key, const std::vector<std::string>& roundOutputs);
// The eight-line report of the rounds, oldest first.
std::string renderAdaptiveReports(const std::vector<std::string>& roundOutputs);

}  // namespace frobbit
