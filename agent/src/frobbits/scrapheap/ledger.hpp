#pragma once
// Frobbits.Scrapheap.Ledger: "scrapheap-activities.tsv" under the evaluation root, one appended
// row per scrapheap step (assemblies, assessments, forages, salvages). Several rows may share an
// activity id; the last one carries its current status.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"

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
  std::string activityStamp;
};

// The nine column names joined by TAB, with a line feed.
extern const std::string activityHeader;

corvane::Result<std::string> scrapActivitiesPath();
// The nine fields joined by TAB, then a line feed.
std::string renderStored(const ScrapActivity& row);
// Nine fields, not the header, spend and reward decimal integers (white space only before).
std::optional<ScrapActivity> parseStored(std::string_view line);
// Every readable row in file order; a missing file gives none. Creates nothing.
corvane::Result<std::vector<ScrapActivity>> readScrapActivities();
// Appends one row stamped now (the file made with its header when missing).
corvane::Result<void> recordScrapActivity(const std::string& id, const std::string& op, const std::string& challenge,
                                          const std::string& status, std::int64_t spend, std::int64_t reward,
                                          const std::string& evidence, const std::string& hash);

}  // namespace frobbits::scrapheap
