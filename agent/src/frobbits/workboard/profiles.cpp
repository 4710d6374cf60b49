#include "frobbits/workboard/profiles.hpp"

#include <unordered_set>

#include "frobbits/routes/match.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::workboard {

std::vector<WorldJob> assignedJobsForDispatch() {
  const auto merged = mergedJobsIO();
  auto rows = readWorkboardRows();
  auto profiles = agentsIO();
  if (!rows || !profiles) return {};
  std::unordered_set<std::string> known;
  for (const auto& p : profiles.value()) known.insert(p.operatorName);
  std::unordered_set<std::string> dispatchable;
  for (const auto& row : rows.value())
    if (row.rowStatus == "assigned" && known.contains(row.rowOperator)) dispatchable.insert(row.rowJobId);
  std::vector<WorldJob> selected;
  for (const auto& job : merged)
    if (dispatchable.contains(job.jobId)) selected.push_back(job);
  return selected;
}

std::string pickBestOperatorNameForJob(const WorldJob& job) {
  const auto [operators, source] = operatorsForMatchIO();
  std::string best = "unassigned";
  std::int64_t bestScore = -1;
  for (const auto& op : operators) {
    if (!routes::rankAllows(op.operatorRank, job.jobRequiredRank)) continue;
    const std::int64_t score = routes::matchScoreLive(op, job);
    if (score < routes::kCapabilityFloor) continue;
    if (score > bestScore || (score == bestScore && op.operatorName > best)) {
      best = op.operatorName;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace frobbits::workboard
