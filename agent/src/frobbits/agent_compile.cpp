/*
 * Runs a compile loop for one job on behalf of the operator named in the job's workboard row. Both
 * entry points first make the workboard ready and differ only in where the compile target comes
 * from. They meet in a common body that reads the row, marks it running, runs the loop and lands
 * the result. Refusals come back as text, while an exception from the loop goes on to the caller
 * once the row has been marked failed.
 */
#include "frobbits/agent_compile.hpp"

#include <exception>

#include "frobbits/compile.hpp"
#include "frobbits/compile_job.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"

namespace frobbits {

namespace {

constexpr std::string_view kStartedNotes = "Frobbit compile loop started";

std::string notReady(const std::string& detail) { return "agent-compile-run: environment not ready\nerror: " + detail; }

}  // namespace

std::string agentCompileRunFromManifest(const std::string& jobId) {
  if (auto ready = workboard::ensureWorkboardReady(); !ready) return notReady(ready.error());
  const auto target = readCompileTarget();
  if (!target) return "agent-compile-run: manifest unavailable\nerror: " + target.error();
  // The read can succeed and still find no target: that case gets the usage text, while a failed
  // read gets the error above.
  if (!target.value())
    return "agent-compile-run: compile target not configured\n"
           "usage: agent-compile-run <job-id> <veyrin.config> <repo> <positive-attempts>\n"
           "or set compile-veyrin-config and compile-repo in manifest.txt\n";
  return runAssignedCompile(jobId, *target.value());
}

std::string agentCompileRun(const std::string& jobId, const std::string& veyrinConfig, const std::string& repository,
                            std::int64_t attempts) {
  if (auto ready = workboard::ensureWorkboardReady(); !ready) return notReady(ready.error());
  return runAssignedCompile(jobId, explicitCompileTarget(veyrinConfig, repository, attempts));
}

std::string runAssignedCompile(const std::string& jobId, const CompileTarget& target) {
  const auto rows = workboard::readWorkboardRows();
  std::string operatorName;
  if (rows)
    for (const auto& row : rows.value())
      if (row.rowJobId == jobId) {
        operatorName = row.rowOperator;
        break;
      }
  // A failed read of the rows also leaves the name empty, so it gets the same answer as an unknown
  // or unassigned job.
  if (operatorName.empty() || operatorName == "unassigned")
    return "agent-compile-run: job must be assigned to a frobbit first";
  // One stamp serves both the row and the start event, so the two agree.
  const auto stamp = workboard::currentStamp();
  // The start is recorded as well as it goes; the run does not depend on it.
  (void)workboard::updateWorkboardJob(jobId, [&](WorkboardRow row) {
    row.rowStatus = "running";
    row.rowUpdated = stamp;
    row.rowNotes = std::string(kStartedNotes);
    return row;
  });
  (void)workboard::appendWorkboardEvent(stamp, jobId, "running", operatorName, "", kStartedNotes);
  try {
    // Landing sits inside the try too, so an exception thrown while landing also marks the row
    // failed.
    return landCompileResult(operatorName, jobId, "agent-compile-run", runClosedCompileLoop(operatorName, target));
  } catch (const std::exception& e) {
    // A sibling that cannot be started ends the command, but the row must not stay "running"
    // for a run that is over: it is marked failed, with the reason, before the error goes on.
    const std::string notes = std::string("Frobbit compile loop ended: ") + e.what();
    // Taken anew, because the start stamp may be long past by now.
    const auto failedAt = workboard::currentStamp();
    (void)workboard::updateWorkboardJob(jobId, [&](WorkboardRow row) {
      row.rowStatus = "failed";
      row.rowUpdated = failedAt;
      row.rowNotes = notes;
      return row;
    });
    (void)workboard::appendWorkboardEvent(failedAt, jobId, "failed", operatorName, "", notes);
    throw;
  }
}

}  // namespace frobbits
