/*
 * Picks assigned jobs by id or by count, passes them to a Realizer and wraps what comes back in a
 * text report. Both routes make the workboard ready before they pick, and call the realizer only
 * once the pick is fixed. The single-job route answers all its checks from one board context and
 * closes that context before realizing. Failures are returned as report text that opens with the
 * command's name.
 */
#include "frobbits/workboard/realize2.hpp"

#include <algorithm>
#include <optional>

#include "frobbits/catalog.hpp"
#include "frobbits/routes/jobs.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/board.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles.hpp"

namespace frobbits::workboard {

std::string workboardRealizeRoute(const std::string& jobId, const Realizer& realize) {
  // Declared outside the block so that the job outlives both the board context and the merged list
  // it is moved from.
  std::optional<WorldJob> chosen;
  {
    // One read of the board serves readiness, the merged jobs and the row's status. It is read,
    // not held, and let go before the realization, which changes the board through its own
    // updates.
    auto board = BoardContext::open(BoardAccess::Read);
    if (!board) return "workboard-realize: environment not ready\nerror: " + board.error();
    if (auto ready = ensureWorkboardReady(board.value()); !ready)
      return "workboard-realize: environment not ready\nerror: " + ready.error();
    auto merged = mergedJobsFrom(board.value());
    const auto job = std::find_if(merged.begin(), merged.end(), [&](const WorldJob& j) { return j.jobId == jobId; });
    if (job == merged.end()) return "workboard-realize: unknown job: " + jobId;
    const auto row = board->firstRow(jobId);
    // A job without a row counts as "open", so it is refused below like a row with any status but
    // "assigned".
    const std::string status = row ? std::string(row->rowStatus) : std::string("open");
    if (status != "assigned") return "workboard-realize: job not assigned: " + jobId + " status=" + status;
    chosen = std::move(*job);
  }
  const std::string realization = realize(*chosen);
  return "workboard-realize: ok\njob-id: " + jobId + "\nkind: " + jobKind(jobId) + "\n" + realization + "\n";
}

std::string workboardRealizeBatchRoute(const std::string& count, const Realizer& realize) {
  const auto n = routes::parsePositiveInt(count);
  if (!n) return "workboard-realize-batch expects a positive integer job count";
  if (auto ready = ensureWorkboardReady(); !ready)
    return "workboard-realize-batch: environment not ready\nerror: " + ready.error();
  auto selected = assignedJobsForDispatch();
  // The size test keeps resize from growing the list with empty jobs: with 2 assigned jobs, a
  // count of 5 keeps both and a count of 1 keeps the first.
  if (selected.size() > static_cast<std::uint64_t>(*n)) selected.resize(static_cast<std::size_t>(*n));
  if (selected.empty()) return "workboard-realize-batch: no assigned jobs (run workboard-auto-assign first)";
  std::vector<std::string> ids;
  for (const auto& job : selected) ids.push_back(job.jobId);
  std::string report = "workboard-realize-batch: ok\nrequested: " + std::to_string(*n) + "\nselected: " + joinWith(", ", ids) + "\n";
  // The selection is fixed first; each realization sees what the earlier ones wrote.
  for (const auto& job : selected) report += "  " + job.jobId + ":\n" + indentBlock("    ", realize(job)) + "\n";
  return report;
}

}  // namespace frobbits::workboard
