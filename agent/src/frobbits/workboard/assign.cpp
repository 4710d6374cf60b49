#include "frobbits/workboard/assign.hpp"

#include <optional>

#include "frobbits/catalog.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::workboard {

namespace {

constexpr std::string_view kAssignedNote = "assigned by workboard-assign";

std::optional<WorldJob> firstMergedJob(const std::string& jobId) {
  for (auto& job : mergedJobsIO())
    if (job.jobId == jobId) return job;
  return std::nullopt;
}

// The reply to a job that is not open, given its status and the operator its row names.
std::string notOpenReply(const std::string& operatorName, const std::string& jobId, const std::string& status,
                         const std::string& current) {
  if (status == "assigned") {
    if (current == operatorName)
      return "workboard-assign: ok\noperator: " + operatorName + "\njob-id: " + jobId + "\nnote: already assigned\n";
    return "workboard-assign: job not open: " + jobId + " status=assigned operator=" + current;
  }
  return "workboard-assign: job not open: " + jobId + " status=" + status;
}

}  // namespace

std::string workboardAssignRoute(const std::string& operatorName, const std::string& jobId) {
  if (auto ready = ensureWorkboardReady(); !ready) return "workboard-assign: failed\nerror: " + ready.error() + "\n";
  if (!agentByNameIO(operatorName)) return "workboard-assign: unknown agent: " + operatorName;
  const auto job = firstMergedJob(jobId);
  if (!job) return "workboard-assign: unknown job: " + jobId;
  const std::string& status = job->jobStatus;
  if (status != "open")
    return notOpenReply(operatorName, jobId, status, status == "assigned" ? workboardRowOperator(jobId) : "");

  const std::string stamp = currentStamp();
  // The status is decided again under the board's lock: a command that took the job meanwhile
  // keeps it, and this one reports what it found.
  std::optional<std::string> taken;
  auto updated = changeWorkboardRows([&](std::vector<WorkboardRow>& rows) -> corvane::Result<bool> {
    bool found = false;
    for (auto& row : rows) {
      if (row.rowJobId != jobId) continue;
      if (!found && row.rowStatus != "open") {
        taken = notOpenReply(operatorName, jobId, row.rowStatus, row.rowOperator);
        return false;
      }
      found = true;
      row.rowStatus = "assigned";
      row.rowUpdated = stamp;
      row.rowOperator = operatorName;
      row.rowNotes = kAssignedNote;
    }
    if (!found) return corvane::fail("workboard job not found: " + jobId);
    return true;
  });
  if (taken) return *taken;
  if (!updated) return "workboard-assign: failed\nerror: " + updated.error();
  // The event is a record of the change, not part of it: its failure leaves the assignment.
  (void)appendWorkboardEvent(stamp, jobId, "assigned", operatorName, "", kAssignedNote);
  return "workboard-assign: ok\noperator: " + operatorName + "\njob-id: " + jobId +
         "\nnext: frobbits workboard-realize " + jobId + "\n";
}

std::string workboardAutoAssignRoute(const std::string& jobId) {
  const auto job = firstMergedJob(jobId);
  if (!job) return "workboard-auto-assign: unknown job: " + jobId;
  const std::string name = pickBestOperatorNameForJob(*job);
  if (name == "unassigned") return "workboard-auto-assign: no operator match for " + jobId;
  const auto profile = agentByNameIO(name);
  const std::string assignment = workboardAssignRoute(name, jobId);
  return "workboard-auto-assign: ok\njob-id: " + jobId + "\noperator: " + name +
         "\nrequired-rank: " + renderRank(job->jobRequiredRank) +
         "\nmatched-status: " + (profile ? renderRank(profile->operatorRank) : std::string("pre-frobbit")) + "\n" +
         assignment + "\n";
}

}  // namespace frobbits::workboard
