/*
 * Judges a progression trial and raises the agent's rank after a pass. Eligibility looks at rank
 * first and then at earlier passes in the attempts the caller supplies; scoring turns axis results
 * into an overall figure and compares each score with the suite's marks. Promotion depends on both
 * the suite and the rank held, and it is the one step here that writes, through setAgentRank and
 * the museum.
 */
#include "frobbits/academy/progression.hpp"

#include "frobbits/academy/promotion.hpp"
#include "frobbits/museum.hpp"

namespace frobbits::academy {

namespace {

constexpr std::string_view kFoundationSuite = "frobbit-foundation-suite";
constexpr std::string_view kAdvancedSuite = "frobbit-advanced-suite";
constexpr std::string_view kQualificationSuite = "vadire-qualification-suite";

// a / b rounded toward negative infinity, for b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  // Integer division in C++ truncates toward zero, so an inexact negative quotient comes out one
  // too high: -7 / 3 gives -2 with remainder -1, and the floor is -3.
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

bool trialRankPermits(Rank agent, Rank required) { return rankAdmits(agent, required); }

corvane::Result<void> trialEligibility(const FrobbitOperator& agent, const TrialSuite& suite,
                                       const std::vector<ProgressionAttempt>& attempts) {
  if (!trialRankPermits(agent.operatorRank, suite.trialRequiredRank))
    return corvane::fail("status " + corvane::textform::show(agent.operatorRank) + " does not admit this suite");
  // Suites are told apart by id; one that is neither the advanced nor the qualification suite asks
  // for nothing beyond the rank.
  if (suite.trialSuiteId == kAdvancedSuite && !progressionHasPassed(agent.operatorName, kFoundationSuite, attempts))
    return corvane::fail(std::string(kFoundationSuite) + " has not passed");
  // Only the advanced pass is looked up here, not the foundation one. Both numbers are minimums:
  // exactly 3 completed jobs and a reliability of exactly 60 are admitted.
  if (suite.trialSuiteId == kQualificationSuite) {
    if (!progressionHasPassed(agent.operatorName, kAdvancedSuite, attempts))
      return corvane::fail(std::string(kAdvancedSuite) + " has not passed");
    if (agent.operatorCompleted < 3) return corvane::fail("three completed real workboard jobs are required");
    if (agent.operatorReliability < 60) return corvane::fail("reliability 60 is required");
  }
  return {};
}

std::int64_t axisScore(std::string_view axis, const std::vector<TrialAxisResult>& results) {
  for (const auto& r : results)
    if (r.trialAxisName == axis) return r.trialAxisScore;
  // A missing axis therefore fails any mark above 0 instead of being skipped.
  return 0;
}

std::int64_t trialOverall(const TrialSuite& suite, std::int64_t compile, std::int64_t landed,
                          std::int64_t intelligence, std::int64_t taskflow) {
  // Scores 80, 75 and 90 sum to 245 and give 81; with a taskflow score of 70 the sum is 315 and
  // the result 78.
  if (suite.trialTaskflowSteps.empty()) return floorDiv(compile + landed + intelligence, 3);
  return floorDiv(compile + landed + intelligence + taskflow, 4);
}

bool trialThresholdsMet(const TrialSuite& suite, std::int64_t compile, std::int64_t landed,
                        std::int64_t intelligence, std::int64_t taskflow, std::int64_t overall) {
  // The taskflow mark is compared even for a suite without taskflow steps, whose overall score
  // leaves that axis out.
  return compile >= suite.trialCompileThreshold && landed >= suite.trialLandedThreshold &&
         intelligence >= suite.trialIntelligenceThreshold && taskflow >= suite.trialTaskflowThreshold &&
         overall >= suite.trialOverallThreshold;
}

bool progressionStored(const corvane::Result<void>& appended) { return appended.ok(); }

std::string applyTrialPromotion(const FrobbitOperator& agent, const TrialSuite& suite) {
  // Testing the current rank keeps a repeated pass from promoting twice: a Frobbit who passes the
  // foundation suite again gets "promotion: none".
  if (suite.trialSuiteId == kFoundationSuite && agent.operatorRank == Rank::PreFrobbit)
    return promoteTrialAgent(agent, Rank::Frobbit, "frobbit");
  if (suite.trialSuiteId == kQualificationSuite && agent.operatorRank == Rank::Frobbit)
    return promoteTrialAgent(agent, Rank::Vadire, "vadire");
  return "promotion: none";
}

std::string promoteTrialAgent(const FrobbitOperator& agent, Rank newRank, std::string_view level) {
  // A profile that vanished since the trial read it is not promoted, and no exhibit claims it.
  if (auto raised = setAgentRank(agent.operatorName, newRank); !raised) return "promotion: failed: " + raised.error();
  (void)museum::recordMuseumGraduation(agent.operatorName, level);
  // The agent was passed in by const reference and still carries the rank from before the update,
  // which gives the left side of the arrow.
  return "promotion: " + corvane::textform::show(agent.operatorRank) + " -> " + corvane::textform::show(newRank);
}

}  // namespace frobbits::academy
