#pragma once
// Frobbits.Workboard.Turn: one autonomous, capability-gated step of the agent world. It picks
// an open job and an agent whose match score reaches the floor, assigns the job, realizes it,
// and reports the step as a "FROBBITS_TURN_V1" block.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frobbits/types.hpp"
#include "frobbits/workboard/realize_plan.hpp"

namespace frobbits::workboard {

inline constexpr std::int64_t minCapabilityMatchScore = 50;

struct TurnTarget {
  WorldJob job;
  std::string agentName;
  std::int64_t score = 0;
};

struct TurnCandidate {
  std::int64_t score = 0;
  WorldJob job;
  FrobbitOperator agent;
};

// The turn of the agent word `turn`, for the best pair on the board or for one job id.
std::string workboardTurnRoute(const std::optional<std::string>& jobId, const Realizer& realize = realizeAssignedJob);
// With a job id: that job when it is open, with the agent pickBestOperatorNameForJob names;
// without one: bestOpenScored.
std::optional<TurnTarget> resolveTurnTarget(const std::optional<std::string>& jobId, const std::vector<WorldJob>& merged,
                                            const std::vector<FrobbitOperator>& operators);
// Every open job against every agent its rank admits, scored on the board and the assessment
// log as read once for the whole choice; the best pair of at least 50, earliest on ties.
std::optional<TurnTarget> bestOpenScored(const std::vector<WorldJob>& merged, const std::vector<FrobbitOperator>& operators);
// The highest score, the earliest among equal ones; the list is never empty.
const TurnCandidate& maximumByScore(const std::vector<TurnCandidate>& candidates);
// The floor test, the assignment, the realization and the rendered block for one target.
std::string runTurnForJob(const WorldJob& job, const std::string& agentName, std::int64_t score,
                          const Realizer& realize = realizeAssignedJob);

}  // namespace frobbits::workboard
