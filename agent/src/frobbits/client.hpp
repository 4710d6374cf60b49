#pragma once
// Frobbits.Client: the result of one workboard turn and its "FROBBITS_TURN_V1" block.
#include <cstdint>
#include <string>

#include "corvane/core/textform.hpp"

namespace frobbits {

// How a workboard turn ended.
CORVANE_ENUM(FrobbitsTurnVerdict, TurnBlockedCapability, TurnAssigned, TurnRealized, TurnFailed)

// The result of one workboard turn; `turnReport` is the turn's own (usually multi-line) report.
struct FrobbitsTurn {
  std::string turnJobId;
  std::string turnOperator;
  std::int64_t turnMatchScore = 0;
  FrobbitsTurnVerdict turnVerdict = FrobbitsTurnVerdict::TurnBlockedCapability;
  std::string turnReport;
};
CORVANE_RECORD(FrobbitsTurn, turnJobId, turnOperator, turnMatchScore, turnVerdict, turnReport)

// The seven-line block, every line ended by a line feed; values are copied unchanged
// (nothing trimmed, indented or escaped), so a multi-line report spreads over several lines.
std::string renderFrobbitsTurn(const FrobbitsTurn& turn);

}  // namespace frobbits
