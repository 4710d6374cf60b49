#pragma once
// Frobbits.Seeds.Leaderboard: "seed-leaderboard-level-2-soft", the shallow route against the
// deep route over every level-2 scenario, judged, ranked and landed as a leaderboard record
// that closes the workboard job "job-seed-l2-eval-001"; and the gearbox evidence text of a set
// of attempts, which the soft comparison's record uses too.
#include <string>
#include <vector>

#include "frobbits/seeds/render2.hpp"
#include "frobbits/types.hpp"

namespace frobbits::seeds {

// The report, a line feed and the landing text.
std::string seedLeaderboardLevel2Soft();
// Scores both sides and lands the record; the landing text unchanged. A failed judge counts as
// no assessments, and its failure text is kept in a "soft-error" field, on one line.
std::string landLeaderboardRecord(const std::vector<SeedScenarioAttempt>& shallow,
                                  const std::vector<SeedScenarioAttempt>& deep, const SeedSoftResult& judged,
                                  const std::string& report);
// "shallow-gearbox:", the shallow blocks, "deep-gearbox:", the deep blocks.
std::string seedAttemptsGearboxText(const std::vector<SeedScenarioAttempt>& shallow,
                                    const std::vector<SeedScenarioAttempt>& deep);
// "  scenario-<n>:" and its gear lines after four blanks, or "  scenario-<n>: error=<text>"
// without a line feed.
std::string renderAttemptGearbox(const SeedScenarioAttempt& attempt);

}  // namespace frobbits::seeds
