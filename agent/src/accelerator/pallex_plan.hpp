#pragma once
// A linear plan: the steps of one bounded piece of work, the agent tracks of a firm, its
// rules and owned paths. It is rendered once as the write-only plan text that `Pallex`
// "accelerate-file" reads, and it seeds a fresh accelerator state.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/textform.hpp"

namespace accelerator {

struct LinearPlanSpec {
  std::string planName;
  std::string planWemble;
  std::string planQuessel;
  std::int64_t planDocVersion = 0;
  std::string planGlobalObjective;
  std::string planOperator;
  std::vector<std::string> planAgents;
  std::vector<std::string> planRules;
  std::vector<std::string> planSteps;
  std::vector<std::string> planOwnedPaths;
  std::vector<std::string> planPowerupHints;
};
CORVANE_RECORD(LinearPlanSpec, planName, planWemble, planQuessel, planDocVersion, planGlobalObjective, planOperator,
               planAgents, planRules, planSteps, planOwnedPaths, planPowerupHints)

// The two rules a plan with several effective agents adds after its own; none otherwise.
std::vector<std::string> multiRules(bool multiAgent);
// The sentence chosen by the powerup hints ("header-patch-first" wins wherever it stands).
std::string headerInstruction(const std::vector<std::string>& hints);
std::string planningInstruction(const std::vector<std::string>& hints, std::string_view step);
// The step at a position counted from 0, or "" where there is none.
std::string stepAt(const LinearPlanSpec& plan, std::int64_t position);
// The n+1 plan text of the step at `position`.
std::string cadencePlanText(const LinearPlanSpec& plan, std::int64_t position);
// The n+2 lookahead: the step after `position` (the largest position has none).
std::string cadenceLookaheadText(const LinearPlanSpec& plan, std::int64_t position);
// The plan's agents without empty names and later repeats; the operator when none is left.
std::vector<std::string> effectiveAgents(const LinearPlanSpec& plan);
std::vector<std::string> ownedPathsForAgent(const LinearPlanSpec& plan, const std::string& agent);

// The plan text "QX_FORK_ACCELERATOR_V1" for `Pallex`: valid JSON for any input, LF line
// ends, ending in "}" and one line feed.
std::string renderLinearPlan(const LinearPlanSpec& plan);

// The building blocks of the plan text, with its own escape table (the state printer and
// the strict JSON writer of libs/json have other rules).
namespace plantext {
std::string renderSlot(const LinearPlanSpec& plan, std::int64_t index, std::string_view step);
std::string renderAgent(const LinearPlanSpec& plan, std::int64_t stage, std::string_view step,
                        std::string_view agent);
std::string renderDependencies(std::int64_t stage);
std::string renderStringArray(const std::vector<std::string>& items);
std::string jsonString(std::string_view text);
std::string escape(char32_t c);
std::string pad4(std::uint64_t n);
}  // namespace plantext

}  // namespace accelerator
