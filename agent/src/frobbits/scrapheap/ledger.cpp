#include "frobbits/scrapheap/ledger.hpp"

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/intlex.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/workboard/core.hpp"

namespace frobbits::scrapheap {

const std::string activityHeader = "activity-id\toperator\tchallenge\tstatus\tspend\treward\tevidence\thash\tstamp\n";

corvane::Result<std::string> scrapActivitiesPath() { return frobbit::frobbitsRootEntry("scrapheap-activities.tsv"); }

std::string renderStored(const ScrapActivity& r) {
  return r.activityId + "\t" + r.activityOperator + "\t" + r.activityChallenge + "\t" + r.activityStatus + "\t" +
         std::to_string(r.activitySpend) + "\t" + std::to_string(r.activityReward) + "\t" + r.activityEvidence + "\t" +
         r.activityHash + "\t" + r.activityStamp + "\n";
}

namespace {

std::optional<std::int64_t> readAmount(std::string_view text) {
  std::size_t skip = 0;
  while (skip < text.size() && (text[skip] == ' ' || text[skip] == '\t')) ++skip;
  return corvane::intlex::readInteger(text.substr(skip), corvane::intlex::IntMode::Decimal);
}

}  // namespace

std::optional<ScrapActivity> parseStored(std::string_view line) {
  const auto f = workboard::splitTabs(line);
  if (f.size() != 9 || f[0] == "activity-id") return std::nullopt;
  const auto spend = readAmount(f[4]);
  const auto reward = readAmount(f[5]);
  if (!spend || !reward) return std::nullopt;
  return ScrapActivity{f[0], f[1], f[2], f[3], *spend, *reward, f[6], f[7], f[8]};
}

corvane::Result<std::vector<ScrapActivity>> readScrapActivities() {
  const auto path = scrapActivitiesPath();
  if (!path) return corvane::fail(path.error());
  std::vector<ScrapActivity> rows;
  if (!corvane::files::isFile(*path)) return rows;
  for (const auto& line : corvane::files::splitLines(workboard::readFileStrict(*path)))
    if (auto row = parseStored(line)) rows.push_back(std::move(*row));
  return rows;
}

corvane::Result<void> recordScrapActivity(const std::string& id, const std::string& op, const std::string& challenge,
                                          const std::string& status, std::int64_t spend, std::int64_t reward,
                                          const std::string& evidence, const std::string& hash) {
  const auto path = scrapActivitiesPath();
  if (!path) return corvane::fail(path.error());
  const ScrapActivity row{id, op, challenge, status, spend, reward, evidence, hash, corvane::clock::nowStamp()};
  return corvane::files::lockedAppend(*path, renderStored(row), activityHeader, corvane::files::HeaderRule::OnCreate);
}

}  // namespace frobbits::scrapheap
