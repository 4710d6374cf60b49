#pragma once
// Frobbits.Scrapheap.Ledger: every step of the scrapheap lane (forage, reorganization,
// assembly, assessment, salvage) as rows of the append-only "scrapheap-activities.tsv" in the
// evaluation root. An activity that moves on gets a further row with the same id; readers take
// the later row as the later state.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"

namespace frobbits::scrapheap {

struct ScrapActivity {
  std::string activityId;
  std::string activityOperator;
  std::string activityChallenge;
  std::string activityStatus;
  std::int64_t activitySpend = 0;
  std::int64_t activityReward = 0;
  std::string activityEvidence;
  std::string activityHash;
  std::string activityStamp;  // the time of the append
  bool operator==(const ScrapActivity&) const = default;
};
CORVANE_RECORD(ScrapActivity, activityId, activityOperator, activityChallenge, activityStatus, activitySpend,
               activityReward, activityEvidence, activityHash, activityStamp)

inline constexpr std::string_view activityHeader =
    "activity-id\toperator\tchallenge\tstatus\tspend\treward\tevidence\thash\tstamp\n";

corvane::Result<std::string> scrapActivitiesPath();
// Appends one row stamped with the append's time; a new ledger gets its header first.
corvane::Result<void> recordScrapActivity(std::string_view id, std::string_view operatorName,
                                          std::string_view challenge, std::string_view status, std::int64_t spend,
                                          std::int64_t reward, std::string_view evidence, std::string_view hash);
// Every readable row in file order, oldest first; none when there is no ledger.
corvane::Result<std::vector<ScrapActivity>> readScrapActivities();
// The status of the id's latest row ("" when it has none): an activity's current state.
std::string latestActivityStatus(std::string_view activityId, const std::vector<ScrapActivity>& activities);
// The stored line, line feed included; TAB, LF and CR inside a text become blanks.
std::string renderStored(const ScrapActivity& activity);
// "  <id> operator=... challenge=... status=... spend=... reward=... evidence=...".
std::string renderDisplay(const ScrapActivity& activity);
// Exactly nine fields, a first field other than "activity-id", spend and reward integers.
std::optional<ScrapActivity> parseStored(std::string_view line);
std::vector<std::string> splitTabs(std::string_view text);
// The whole report of `scrapheap-activities`.
std::string scrapheapActivitiesRoute();

}  // namespace frobbits::scrapheap
