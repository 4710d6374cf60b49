#pragma once
// Frobbits.Academy.Curriculum: the three progression trial suites of the rank ladder, the
// qualification bounty a suite's taskflow axis plans, and the `academy-curriculum` text.
// Constant data and pure functions: nothing is read or written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/textform.hpp"
#include "frobbits/types.hpp"

namespace frobbits::academy {

struct TrialSuite {
  std::string trialSuiteId;
  std::string trialSuiteTitle;
  Rank trialRequiredRank = Rank::PreFrobbit;  // the lowest rank that may sit it
  std::vector<std::string> trialDrillIds;
  std::vector<std::int64_t> trialScenarioIds;
  std::vector<std::string> trialTaskflowSteps;  // empty: no taskflow work
  std::int64_t trialCompileThreshold = 0;
  std::int64_t trialLandedThreshold = 0;
  std::int64_t trialIntelligenceThreshold = 0;
  std::int64_t trialTaskflowThreshold = 0;
  std::int64_t trialOverallThreshold = 0;
  bool operator==(const TrialSuite&) const = default;
};
CORVANE_RECORD(TrialSuite, trialSuiteId, trialSuiteTitle, trialRequiredRank, trialDrillIds, trialScenarioIds,
               trialTaskflowSteps, trialCompileThreshold, trialLandedThreshold, trialIntelligenceThreshold,
               trialTaskflowThreshold, trialOverallThreshold)

const std::vector<TrialSuite>& trialSuites();
// The first suite whose id equals the text exactly.
std::optional<TrialSuite> lookupTrialSuite(std::string_view suiteId);
// "academy-<suite id>" under the suite's title; the rest is the same for every suite.
VadireBounty trialQualificationBounty(const TrialSuite& suite);
// "  <id> [<Rank>] <title> drills=.. intelligence=.. thresholds=proposal:../landed:../...".
std::string renderTrialSuite(const TrialSuite& suite);
// The eight lines of `academy-curriculum`.
const std::string& trialCurriculumText();

}  // namespace frobbits::academy
