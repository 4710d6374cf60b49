#include "frobbits/development.hpp"

#include <array>

#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workflow/plan.hpp"

namespace frobbits::development {

namespace {

bool holds(std::string_view text, std::string_view marker) { return text.find(marker) != std::string_view::npos; }

}  // namespace

std::string developmentBlockKind(const WorkboardRow& row) {
  if (row.rowStatus == "completed") return "none";
  if (row.rowStatus == "pending") return "provider-capacity";
  for (const std::string_view marker : {"NEEDS-CONTEXT", "CANNOT-FIX", "no .hs compiler location"})
    if (holds(row.rowResultRef, marker)) return "context-required";
  // A refused silencing pragma is the same kind of refusal as a shielded import.
  if (holds(row.rowResultRef, "shielding rejected") || holds(row.rowResultRef, "compiler-silencing pragma rejected"))
    return "policy-boundary";
  if (row.rowStatus == "blocked") return "capability-or-context";
  if (row.rowStatus == "returned")
    return holds(row.rowNotes, "development-intent=implementation") ? "bounded-implementation-exhausted"
                                                                     : "bounded-repair-exhausted";
  return "none";
}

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
  for (const auto& row : rows.value())
    if (row.rowJobId == jobId) return renderDevelopmentState(row);
  return "development-state: unknown job: " + std::string(jobId);
}

}  // namespace frobbits::development
