#include "frobbits/workboard/realize2.hpp"

#include <algorithm>

#include "frobbits/catalog.hpp"
#include "frobbits/routes/jobs.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles.hpp"

namespace frobbits::workboard {

std::string workboardRealizeRoute(const std::string& jobId, const Realizer& realize) {
  if (auto ready = ensureWorkboardReady(); !ready)
    return "workboard-realize: environment not ready\nerror: " + ready.error();
  // One read of the board gives both the merged jobs and the row's status.
  const auto rows = readWorkboardRows();
  const auto merged = mergedJobsWith(rows ? rows.value() : std::vector<WorkboardRow>{});
  const auto job = std::find_if(merged.begin(), merged.end(), [&](const WorldJob& j) { return j.jobId == jobId; });
  if (job == merged.end()) return "workboard-realize: unknown job: " + jobId;
  std::string status = "open";
  if (rows) {
    const auto row = std::find_if(rows->begin(), rows->end(), [&](const WorkboardRow& r) { return r.rowJobId == jobId; });
    if (row != rows->end()) status = row->rowStatus;
  }
  if (status != "assigned") return "workboard-realize: job not assigned: " + jobId + " status=" + status;
  const std::string realization = realize(*job);
  return "workboard-realize: ok\njob-id: " + jobId + "\nkind: " + jobKind(jobId) + "\n" + realization + "\n";
}

std::string workboardRealizeBatchRoute(const std::string& count, const Realizer& realize) {
  const auto n = routes::parsePositiveInt(count);
  if (!n) return "workboard-realize-batch expects a positive integer job count";
  if (auto ready = ensureWorkboardReady(); !ready)
    return "workboard-realize-batch: environment not ready\nerror: " + ready.error();
  auto selected = assignedJobsForDispatch();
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
