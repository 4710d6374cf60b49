#pragma once
// Frobbits.Routes.Match: how well one agent fits one job, as a whole number from 0 to 100,
// the text that explains it, and the `match` command that lists every open pair reaching the
// capability floor. All arithmetic is signed 64-bit with floor division.
#include <cstdint>
#include <string>
#include <vector>

#include "frobbits/assessments.hpp"
#include "frobbits/types.hpp"

namespace frobbits::workboard {
class BoardContext;
}

namespace frobbits::routes {

// The floor below which an agent is not fit for a job.
inline constexpr std::int64_t kCapabilityFloor = 50;

// The agent's rank admits the required rank when that is not above it.
bool rankAllows(Rank agentRank, Rank requiredRank);
// Skill share of 60, reliability / 3, +7 or -25 for the wallet against the compute budget,
// -80 for a refused rank, minus the risk, plus the history and assessment terms; clamped.
std::int64_t matchScoreWithContext(const FrobbitOperator& agent, const WorldJob& job, const std::vector<WorkboardRow>& rows,
                                   const AssessmentAverages& averages);
// The same score from the history counts of the agent's done rows.
std::int64_t matchScoreWithHistory(const FrobbitOperator& agent, const WorldJob& job, const WorkHistory& history,
                                   const AssessmentAverages& averages);
std::int64_t matchScore(const FrobbitOperator& agent, const WorldJob& job);
// Reads the workboard and the assessment log anew; a failed read counts as empty.
std::int64_t matchScoreLive(const FrobbitOperator& agent, const WorldJob& job);
// "(hits: ...; missing: ...; rank-ok)" or "...; rank-blocked)".
std::string matchReason(const FrobbitOperator& agent, const WorldJob& job);
// The one-line listing of a pair, without a line end.
std::string renderMatch(const FrobbitOperator& agent, const WorldJob& job, std::int64_t score,
                        const std::vector<WorkboardRow>& rows, const AssessmentAverages& averages);
// The workboard and the assessment log read once (a failed read counting as empty), with each
// agent's history and averages, for scoring many jobs. While nothing is written, its scores
// equal those of matchScoreLive.
class MatchContext {
 public:
  explicit MatchContext(const std::vector<FrobbitOperator>& agents);
  // The history from a board the command has opened, in one pass over its rows; `rows()` is
  // then empty (the scores need only the history).
  MatchContext(const std::vector<FrobbitOperator>& agents, const workboard::BoardContext& board);
  // The score of agent `i` of the list given, on the job.
  std::int64_t score(std::size_t i, const WorldJob& job) const;
  const std::vector<WorkboardRow>& rows() const { return rows_; }
  const AssessmentAverages& averages(std::size_t i) const { return averages_[i]; }

 private:
  const std::vector<FrobbitOperator>& agents_;
  std::vector<WorkboardRow> rows_;
  std::vector<WorkHistoryIndex> history_;
  std::vector<AssessmentAverages> averages_;
};

// The `match` report.
std::string matchRoute();

}  // namespace frobbits::routes
