#pragma once
// Frobbits.Academy.Progression: the rules of the multi-axis progression trials (who may sit a
// suite, the axis and overall scores, the pass marks) and the promotion after a passed trial.
// Everything but the promotion is pure.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "frobbits/academy/curriculum.hpp"
#include "frobbits/academy/progression_ledger.hpp"
#include "frobbits/academy/trials.hpp"
#include "frobbits/types.hpp"

namespace frobbits::academy {


// The one rank rule: the required rank is not above the agent's.
bool trialRankPermits(Rank agent, Rank required);
// The rank, then the history a suite asks for; the first refusal's text, or success.
corvane::Result<void> trialEligibility(const FrobbitOperator& agent, const TrialSuite& suite,
                                       const std::vector<ProgressionAttempt>& attempts);
// The score of the first result of that name; 0 when none has it.
std::int64_t axisScore(std::string_view axis, const std::vector<TrialAxisResult>& results);
// The floor of the mean of three axes, or of all four when the suite has taskflow steps.
std::int64_t trialOverall(const TrialSuite& suite, std::int64_t compile, std::int64_t landed,
                          std::int64_t intelligence, std::int64_t taskflow);
// Every score at least its mark.
bool trialThresholdsMet(const TrialSuite& suite, std::int64_t compile, std::int64_t landed,
                        std::int64_t intelligence, std::int64_t taskflow, std::int64_t overall);
bool progressionStored(const corvane::Result<void>& appended);
// The promotion line after a passed, stored trial: the foundation suite raises a PreFrobbit,
// the qualification suite a Frobbit; everything else is "promotion: none".
std::string applyTrialPromotion(const FrobbitOperator& agent, const TrialSuite& suite);
// "promotion: <old> -> <new>" once every profile of the name holds the new rank and the
// graduation exhibit is recorded; "promotion: failed: <message>" otherwise.
std::string promoteTrialAgent(const FrobbitOperator& agent, Rank newRank, std::string_view level);

}  // namespace frobbits::academy
