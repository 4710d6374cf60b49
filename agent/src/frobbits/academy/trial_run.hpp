#pragma once
// Frobbits.Academy.Progression: one progression trial from eligibility to promotion, and the
// `academy-trial` entry that checks its inputs first. Other lanes (teaching, the institution)
// call the entry in-process and treat "academy-trial: passed" anywhere in its text as a pass.
#include <string>
#include <vector>

#include "frobbits/academy/progression_ledger.hpp"
#include "frobbits/academy/trials.hpp"
#include "frobbits/types.hpp"

namespace frobbits::academy {

// Eligibility, the four axes, the landed assessment record, one ledger row and the promotion of
// a passed, stored trial; the whole report. File-system errors raised below are not caught.
std::string runEligibleTrial(const FrobbitOperator& agent, const TrialSuite& suite,
                             const std::vector<ProgressionAttempt>& attempts,
                             const TrialAxes& axes = standardTrialAxes());

// Readiness, the suite, the agent and the ledger, in that order; then the trial's report unchanged.
std::string academyTrialRunRoute(const std::string& operatorName, const std::string& suiteId,
                                 const TrialAxes& axes = standardTrialAxes());

// "  <suite> status=.. scores=c/l/i/t/o policy=.. at=..", without a line feed.
std::string renderProgressionStatusRow(const ProgressionAttempt& attempt);
// The agent's rank, completed work, reliability and current policy hash, then its closed-loop
// rows and its trial rows, each group in ledger order. Writes only the lookup's seed agents.
std::string progressionStatusRoute(const std::string& operatorName);

}  // namespace frobbits::academy
