/*
 * Turns the evolution commands into text reports and runs batches of production jobs against a
 * stored allowance of provider calls. A step parses its job count, reads the session and hands
 * both to runEvolutionBatch, which tops up the assigned jobs, selects, reserves, dispatches and
 * settles, in that order. The session it is handed is a snapshot that only sizes the batch; the
 * reservation checks the stored row again. Workboard access goes through the EvolutionBoard
 * callables, and failures come back as report text.
 */
#include "frobbits/evolution.hpp"

#include "corvane/core/files.hpp"
#include "corvane/core/intlex.hpp"
#include "corvane/core/wrapping.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/routes/jobs.hpp"
#include "frobbits/workboard/assign.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles.hpp"

namespace frobbits::evolution {

// A line that carries the label but no readable integer does not end the search: with
// "batch-provider-calls: x" followed by "batch-provider-calls: 7" the result is 7.
std::optional<std::int64_t> readMetric(std::string_view label, std::string_view report) {
  std::size_t start = 0;
  // `<=` also visits the empty piece after a final line feed. `start` cannot pass report.size(),
  // because end + 1 is at most that size, so substr stays in range.
  while (start <= report.size()) {
    const auto end = report.find('\n', start);
    const auto line = report.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.starts_with(label)) {
      auto rest = line.substr(label.size());
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      if (auto value = corvane::intlex::readInteger(rest, corvane::intlex::IntMode::Exact)) return value;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

// The estimate counts only beside a provider figure: provider 5 and estimate 2 give 7, provider 5
// alone gives 5, and estimate 2 alone gives the fallback.
std::int64_t observedProviderCalls(std::int64_t fallback, std::string_view report) {
  const auto provider = readMetric("batch-provider-calls:", report);
  if (!provider) return fallback;
  const auto estimate = readMetric("batch-estimate-calls:", report);
  return estimate ? corvane::wrappingAdd(*provider, *estimate) : *provider;
}

// Whole twelves come from the division and a started twelve from the remainder: 12 jobs reserve 13
// calls, 13 jobs reserve 12 + 1 + 1 more, that is 15.
std::int64_t providerCallReservation(std::int64_t jobs) {
  if (jobs < 0) return 0;
  // The formula would give 2 for a single job, so 0 and 1 are answered before it.
  if (jobs <= 1) return jobs;
  // n + ceil(n / 12), without forming n + 11
  return corvane::wrappingAdd(jobs, jobs / 12 + (jobs % 12 != 0 ? 1 : 0));
}

// Inverse of providerCallReservation, and the two must change together. With 15 calls left it
// gives 15 - 2 = 13 jobs, which reserve exactly 15; with 14 left it gives 12, which reserve 13,
// since a 13th job would need 15.
std::int64_t maxJobsForProviderCalls(std::int64_t remaining) {
  if (remaining < 1) return 0;
  // The closed form would give 0 here, although one job reserves just one call.
  if (remaining == 1) return 1;
  // The largest n with n + ceil(n / 12) <= r, in closed form: r - ceil(r / 13).
  return remaining - (remaining / 13 + (remaining % 13 != 0 ? 1 : 0));
}

std::string renderSession(std::string_view header, const EvolutionSession& s) {
  std::string out(header);
  out += "\nsession-id: " + s.evolutionId + "\nstatus: " + s.evolutionStatus +
         "\nallocated-provider-calls: " + std::to_string(s.evolutionAllocatedCalls) +
         "\nused-provider-calls: " + std::to_string(s.evolutionSpentCalls) +
         "\nremaining-provider-calls: " + std::to_string(remainingCalls(s)) + "\njobs: " +
         std::to_string(s.evolutionJobs) + "\nbatches: " + std::to_string(s.evolutionBatches) +
         "\nupdated: " + s.evolutionUpdated + "\n";
  return out;
}

std::string evolutionStartRoute(std::string_view allocation) {
  const auto calls = routes::parsePositiveInt(allocation);
  if (!calls) return "evolution-start expects a positive Mirelant provider-call allocation";
  const auto started = startEvolutionSession(*calls);
  if (!started) return "evolution-start: failed\nerror: " + started.error();
  return renderSession("evolution-start: ok", *started);
}

std::string evolutionCloseRoute() {
  const auto closed = closeEvolutionSession();
  if (!closed) return "evolution-close: failed\nerror: " + closed.error();
  return renderSession("evolution-close: ok", *closed);
}

// Building the board only stores callables; no workboard function runs until one of them is
// called. The initialisers are positional and follow the member order of EvolutionBoard.
EvolutionBoard realEvolutionBoard() {
  return EvolutionBoard{[] { return workboard::ensureWorkboardReady(); }, &workboard::mergedJobsIO, &workboard::assignedJobsForDispatch,
                        &workboard::workboardAutoAssignRoute, &workboard::dispatchAssignedJobsWithWork};
}

namespace {

// The kind is derived from the job id through jobKind, not read from a field of the job.
bool isProduction(const WorldJob& job) { return jobKind(job.jobId) == "production"; }
bool isOpenProduction(const WorldJob& job) { return job.jobStatus == "open" && isProduction(job); }

std::int64_t countIf(const std::vector<WorldJob>& jobs, bool (*test)(const WorldJob&)) {
  std::int64_t n = 0;
  for (const auto& job : jobs)
    if (test(job)) ++n;
  return n;
}

}  // namespace

std::string evolutionStepRoute(std::string_view maximumJobs, const EvolutionBoard& board) {
  const auto maximum = routes::parsePositiveInt(maximumJobs);
  if (!maximum) return "evolution-step expects a positive maximum job count";
  const auto session = readEvolutionSession();
  if (!session) return "evolution-step: unavailable\nerror: " + session.error();
  // Two layers are told apart: a failed Result above means the session could not be read, an empty
  // optional here means that there is none.
  if (!session->has_value()) return "evolution-step: no session; run evolution-start <provider-calls>";
  const auto& s = **session;
  if (s.evolutionStatus != "active") return "evolution-step: session is " + s.evolutionStatus;
  if (remainingCalls(s) < 1) return "evolution-step: call allocation exhausted";
  return runEvolutionBatch(*maximum, s, board);
}

std::string runEvolutionBatch(std::int64_t maximumJobs, const EvolutionSession& session, const EvolutionBoard& board) {
  if (const auto ready = board.ensureReady(); !ready)
    return "evolution-step: environment not ready\nerror: " + ready.error();
  const auto jobs = board.mergedJobs();
  const auto assignedBefore = board.assignedJobs();
  // Both bounds apply: with a maximum of 20 and 15 calls left, the limit is min(20, 13) = 13 jobs.
  const std::int64_t limit = std::min(maximumJobs, maxJobsForProviderCalls(remainingCalls(session)));
  const std::int64_t already = countIf(assignedBefore, &isProduction);
  // More production jobs may already be assigned than the limit allows; `free` is then 0 rather
  // than negative. With a limit of 13 and 4 assigned it is 9.
  const std::int64_t free = limit > already ? limit - already : 0;
  std::int64_t tried = 0;
  for (const auto& job : jobs) {
    // Attempts are counted, not successes, so autoAssign runs at most `free` times and the batch
    // may end up smaller than the limit.
    if (tried >= free) break;
    if (!isOpenProduction(job)) continue;
    (void)board.autoAssign(job.jobId);  // the second reading below sees what it assigned
    ++tried;
  }
  std::vector<WorldJob> selected;
  // The board is asked again because the earlier list predates the auto-assignments. Its order
  // decides which jobs are kept when there are more than the limit.
  for (const auto& job : board.assignedJobs()) {
    if (static_cast<std::int64_t>(selected.size()) >= limit) break;
    if (isProduction(job)) selected.push_back(job);
  }
  if (selected.empty())
    return "evolution-step: no batchable assigned or open jobs; submit more work with submit-job or submit-jobs-file";
  const auto count = static_cast<std::int64_t>(selected.size());
  // Computed from the jobs really selected, not from the limit, so a small batch ties up no more
  // calls than it needs.
  const std::int64_t reserved = providerCallReservation(count);
  // Must come before the dispatch: a refusal here returns with no job sent out, though assignments
  // made above remain.
  if (const auto reservation = reserveEvolutionCalls(reserved); !reservation)
    return "evolution-step: reservation failed\nerror: " + reservation.error();
  const auto dispatched = board.dispatch(selected);
  // Only the batch tool's own figures are charged; a failed batch is charged its reservation.
  const std::int64_t observed =
      dispatched.workReport ? observedProviderCalls(reserved, *dispatched.workReport) : reserved;
  // Takes the same `reserved` figure that was added before the dispatch, as settling subtracts it
  // again. For 13 jobs with 12 calls observed, 15 come off and 12 go on.
  const auto settled = settleEvolutionBatch(reserved, observed, count);

  std::string ids;
  for (const auto& job : selected) ids += (ids.empty() ? "" : ",") + job.jobId;
  std::string out = "evolution-step: ok\nselected: " + ids + "\nreserved-provider-calls: " + std::to_string(reserved) +
                    "\nobserved-provider-calls: " + std::to_string(observed) + "\n";
  // The jobs have been dispatched by now, so a failed settlement replaces only the session block
  // and the dispatch report still follows.
  out += settled ? renderSession("session-settle: ok", *settled) : "session-settle: failed\nerror: " + settled.error();
  out += "\n" + dispatched.report + "\n";
  return out;
}

std::string evolutionStatusRoute(const EvolutionBoard& board) {
  const auto session = readEvolutionSession();
  // Both counts are taken before the session result is looked at, since they are shown with or
  // without a session.
  const auto open = countIf(board.mergedJobs(), &isOpenProduction);
  const auto assigned = countIf(board.assignedJobs(), &isProduction);
  if (!session) return "evolution-session: unavailable\nerror: " + session.error();
  const std::string counts =
      "batchable-open: " + std::to_string(open) + "\nbatchable-assigned: " + std::to_string(assigned) + "\n";
  if (!session->has_value())
    return "evolution-session: none\nnext: corvane-agent evolution-start <provider-calls>\n" + counts;
  return renderSession("evolution-session:", **session) + counts;
}

}  // namespace frobbits::evolution
