/*
 * Writes scrapheap activities as nine-column tab-separated rows and reads them back for reports
 * and state look-ups. recordScrapActivity goes through renderStored and readScrapActivities
 * through parseStored, so these two must agree on the column order. Rows are only appended, and
 * file order carries the history. A path that cannot be resolved comes back as a Result error,
 * while a failed read or append of the file throws.
 */
#include "frobbits/scrapheap/ledger.hpp"

#include <stdexcept>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::scrapheap {

namespace codec = frobbits::workflow::store;
using corvane::fail;
using corvane::Result;

Result<std::string> scrapActivitiesPath() {
  auto root = frobbit::frobbitsEvaluationRootPath();
  if (!root) return root;
  return corvane::paths::join(root.value(), "scrapheap-activities.tsv");
}

Result<void> recordScrapActivity(std::string_view id, std::string_view operatorName, std::string_view challenge,
                                 std::string_view status, std::int64_t spend, std::int64_t reward,
                                 std::string_view evidence, std::string_view hash) {
  const auto path = scrapActivitiesPath();
  if (!path) return fail(path.error());
  const ScrapActivity row{std::string(id),       std::string(operatorName), std::string(challenge),
                          std::string(status),   spend,
                          reward,                std::string(evidence),     std::string(hash),
                          corvane::clock::nowStamp()};
  // The header only when this append creates the file, under the same lock as the row.
  if (auto appended = corvane::files::lockedAppend(path.value(), renderStored(row), activityHeader,
                                                   corvane::files::HeaderRule::OnCreate);
      !appended)
    throw std::runtime_error(appended.error());
  return corvane::success();
}

Result<std::vector<ScrapActivity>> readScrapActivities() {
  const auto path = scrapActivitiesPath();
  if (!path) return fail(path.error());
  std::vector<ScrapActivity> rows;
  // A ledger that does not exist yet is a normal state and gives an empty list, not a read error.
  if (!corvane::files::pathExists(path.value())) return rows;
  const auto text = corvane::files::readText(path.value());
  if (!text) throw std::runtime_error(text.error());
  // The header and rows that do not parse are left out without stopping the read.
  for (const auto line : corvane::lineFeedLines(text.value()))
    if (auto row = parseStored(line)) rows.push_back(std::move(*row));
  return rows;
}

// The line feed is added after the join, because a line break inside a field would become a blank.
// Blanking TABs keeps the count at the nine fields parseStored insists on.
std::string renderStored(const ScrapActivity& a) {
  return codec::joinTabs({a.activityId, a.activityOperator, a.activityChallenge, a.activityStatus,
                          std::to_string(a.activitySpend), std::to_string(a.activityReward), a.activityEvidence,
                          a.activityHash, a.activityStamp}) +
         "\n";
}

std::string renderDisplay(const ScrapActivity& a) {
  return "  " + a.activityId + " operator=" + a.activityOperator + " challenge=" + a.activityChallenge +
         " status=" + a.activityStatus + " spend=" + std::to_string(a.activitySpend) +
         " reward=" + std::to_string(a.activityReward) + " evidence=" + a.activityEvidence;
}

std::vector<std::string> splitTabs(std::string_view text) { return codec::splitOn('\t', text); }

std::optional<ScrapActivity> parseStored(std::string_view line) {
  auto f = splitTabs(line);
  // The header has nine fields as well, so the count alone does not tell it from a row.
  if (f.size() != 9 || f[0] == "activity-id") return std::nullopt;
  const auto spend = codec::readWorkflowInt(f[4]);
  // The reward is read only when the spend was an integer, so the one test below covers both: a
  // spend of "x" with a reward of "5" leaves the reward empty and drops the row.
  const auto reward = spend ? codec::readWorkflowInt(f[5]) : std::nullopt;
  if (!reward) return std::nullopt;
  return ScrapActivity{std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]), *spend,
                       *reward,         std::move(f[6]), std::move(f[7]), std::move(f[8])};
}

std::string scrapheapActivitiesRoute() {
  const auto rows = readScrapActivities();
  if (!rows) return "scrapheap-activities: unavailable\nerror: " + rows.error();
  std::string report = "scrapheap activities:\n";
  for (const auto& r : rows.value()) report += renderDisplay(r) + "\n";
  return report;
}

// Searches from the back, so the list must be oldest first, as readScrapActivities returns it;
// stamps are not compared. With rows a1 open, a2 open, a1 won, the answer for a1 is "won".
std::string latestActivityStatus(std::string_view activityId, const std::vector<ScrapActivity>& activities) {
  for (auto it = activities.rbegin(); it != activities.rend(); ++it)
    if (it->activityId == activityId) return it->activityStatus;
  return "";
}

}  // namespace frobbits::scrapheap
