#pragma once
// Frobbits.Seeds.Attempts: the arithmetic and the report of the level-2 seed competition, the
// shallow route ("shallow-submit-job") against the deep route ("deep-submit-job"): which
// attempts count, the judge's pairs, mechanical and soft points, the ranking and the text of
// "seed-leaderboard-level-2-soft". Pure; points are signed and never clamped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frobbits/seeds/render2.hpp"
#include "frobbits/seeds/soft.hpp"
#include "frobbits/types.hpp"

namespace frobbits::seeds {

// One route as a leaderboard row; in memory only.
struct SeedLeaderboardRow {
  std::string label;
  std::int64_t mechanicalPoints = 0;
  std::int64_t softPoints = 0;
  bool operator==(const SeedLeaderboardRow&) const = default;
};

// The turns of the attempts that produced one, in order.
std::vector<SeedScenarioTurn> attemptTurns(const std::vector<SeedScenarioAttempt>& attempts);
// No attempt holds an error (true for none).
bool allAttemptsOk(const std::vector<SeedScenarioAttempt>& attempts);
// Every shallow turn with every deep turn of the same scenario number: shallow order, then
// deep order.
std::vector<SeedTurnPair> matchingSeedPairs(const std::vector<SeedScenarioTurn>& shallow,
                                            const std::vector<SeedScenarioTurn>& deep);
// 3 when the winner is the side's own word, else 1 for "tie", else 0; exact comparison.
std::int64_t softAssessmentPoints(std::string_view side, std::string_view winner);
std::int64_t seedSoftPoints(std::string_view side, const std::vector<SeedSoftAssessment>& assessments);
// Structured turns + signal hits + coalescence hits - anti hits.
std::int64_t seedMechanicalPoints(const std::vector<SeedScenarioTurn>& turns);
std::int64_t leaderboardTotal(const SeedLeaderboardRow& row);
// Descending total; equal totals keep their input order.
std::vector<SeedLeaderboardRow> sortLeaderboardRows(std::vector<SeedLeaderboardRow> rows);

// "ok paired=<n>" or "failed: <error>".
std::string renderSoftAssessmentStatus(const SeedSoftResult& judged);
// A turn's block unchanged, or the line "<n>. <title> failed: <error>" without a line feed.
std::string renderSeedScenarioAttempt(const SeedScenarioAttempt& attempt);
// Every attempt's text followed by a line feed, so a turn's block leaves an empty line after it.
std::string renderSeedAttemptBlock(const std::vector<SeedScenarioAttempt>& attempts);
// "<attempts with a turn>/<attempts>".
std::string renderCompletedCount(const std::vector<SeedScenarioAttempt>& attempts);
// Every assessment's block followed by a line feed.
std::string renderSeedSoftTranscript(const std::vector<SeedSoftAssessment>& assessments);
// "points=P structure=S signal=G coalescence=C anti=A".
std::string renderMechanicalScore(const std::vector<SeedScenarioTurn>& turns);
// "  <label> total=T mechanical=M soft=X".
std::string renderSeedLeaderboardRow(const SeedLeaderboardRow& row);
// The shallow row, then the deep row, sorted and rendered.
std::vector<std::string> renderSeedLeaderboardRows(const std::vector<SeedScenarioTurn>& shallow,
                                                   const std::vector<SeedScenarioTurn>& deep,
                                                   const std::vector<SeedSoftAssessment>& assessments);
// The leaderboard report. A failed judge counts as no assessments, and its failure is shown on
// a "  soft-error: " line right after the winner counts, so a ranking on mechanical points
// alone never reads as a judged one.
std::string renderSeedLeaderboardSoftAttempts(const std::vector<SeedScenarioAttempt>& shallow,
                                              const std::vector<SeedScenarioAttempt>& deep,
                                              const SeedSoftResult& judged);

}  // namespace frobbits::seeds
