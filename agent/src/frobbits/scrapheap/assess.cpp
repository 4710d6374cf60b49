/*
 * Reads the standing of scrapheap activities from ledger rows and formats it as text. The ledger
 * may hold several rows for one activity, and the last one counts as current. The leaderboard
 * reads the ledger itself, while the other functions work only on what they are given.
 */
#include "frobbits/scrapheap/assess.hpp"

namespace frobbits::scrapheap {

std::optional<ScrapActivity> latestActivity(std::string_view activityId, const std::vector<ScrapActivity>& rows) {
  // Searching from the back finds the newest row first. With rows "assembled" and then "awarded"
  // for one id, the "awarded" row is returned.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (it->activityId == activityId) return *it;
  return std::nullopt;
}

std::string renderStanding(const ScrapActivity& activity) {
  return "  " + activity.activityOperator + " challenge=" + activity.activityChallenge +
         " reward=" + std::to_string(activity.activityReward) + " status=" + activity.activityStatus;
}

// Filters row by row and does not reduce an activity to its latest row. With no matching rows the
// report is just the heading.
std::string scrapheapLeaderboardRoute() {
  const auto rows = readScrapActivities();
  if (!rows) return "scrapheap-leaderboard: unavailable\nerror: " + rows.error();
  std::string report = "scrapheap leaderboard:\n";
  for (const auto& row : rows.value())
    if (row.activityStatus == "awarded" || row.activityStatus == "noteworthy") report += renderStanding(row) + "\n";
  return report;
}

std::string assessmentResult(std::string_view status, const ScrapActivity& activity, const ScrapChallenge& challenge,
                             const FrobbitOperator& judge, std::int64_t score, std::int64_t novelty,
                             std::int64_t reward, std::int64_t walletAfter, const corvane::Result<void>& museum,
                             std::string_view reply, std::string_view landing) {
  std::string report = "scrapheap-assess: " + std::string(status) + "\n";
  report += "activity-id: " + activity.activityId + "\n";
  report += "judge: " + judge.operatorName + "\n";
  report += "score: " + std::to_string(score) + "/10\n";
  report += "novelty: " + std::to_string(novelty) + "/10\n";
  report += "threshold: " + std::to_string(challenge.scrapChallengeThreshold) + "\n";
  report += "reward: " + std::to_string(reward) + "\n";
  report += "wallet-after: " + std::to_string(walletAfter) + "\n";
  // A failed exhibit changes only this line; the score, reward and wallet are still reported.
  report += museum ? std::string("museum-exhibit: complete\n") : "museum-exhibit: failed: " + museum.error() + "\n";
  report += std::string(reply) + "\n";
  report += std::string(landing) + "\n";
  return report;
}

}  // namespace frobbits::scrapheap
