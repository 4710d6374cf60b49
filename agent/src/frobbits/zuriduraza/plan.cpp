/*
 * Turns a bounty and the planning operator's firm into a linear plan spec, and renders that spec
 * as text. Both render functions end in bountyPlanSpec, so the text and any state built from the
 * same spec agree on tracks, rules and steps. The firm is looked up again at each call and nothing
 * is kept between calls.
 */
#include "frobbits/zuriduraza/plan.hpp"

#include <algorithm>

#include "frobbits/firms.hpp"

namespace frobbits::zuriduraza {

// The manager goes in first and so leads the tracks. Manager "a" with members "a", "b", "b" gives
// "a", "b"; with "a" as the sole member one name is left and the result is empty.
std::vector<std::string> firmTrackAgentsOf(const Firm& firm) {
  std::vector<std::string> names{firm.firmManager};
  for (const auto& member : firm.firmMembers) {
    if (std::find(names.begin(), names.end(), member) == names.end()) names.push_back(member);
  }
  if (names.size() < 2) return {};
  return names;
}

std::vector<std::string> firmTrackAgents(std::string_view operatorName) {
  const auto firm = firmForOperator(operatorName);
  if (!firm) return {};
  return firmTrackAgentsOf(*firm);
}

accelerator::LinearPlanSpec bountyPlanSpec(const VadireBounty& bounty, const std::string& operatorName,
                                           const std::string& extraRule, const std::vector<std::string>& hints,
                                           std::int64_t docVersion, const std::vector<std::string>& steps) {
  // The values go in by position, so their order must follow the fields of LinearPlanSpec; several
  // neighbours are strings or string lists that could change places without a compile error.
  return accelerator::LinearPlanSpec{
      bounty.bountyId,
      "nvidia",
      "frobbits",
      docVersion,
      bounty.bountyPrompt,
      operatorName,
      firmTrackAgents(operatorName),
      {"respect mirelant turn budget", bounty.bountyAcceptance, extraRule},
      steps,
      {"src/"},
      hints,
  };
}

std::string renderBountyAcceleratorVersion(const VadireBounty& bounty, const std::string& operatorName,
                                           const std::string& extraRule, const std::vector<std::string>& hints,
                                           std::int64_t docVersion, const std::vector<std::string>& steps) {
  return accelerator::renderLinearPlan(bountyPlanSpec(bounty, operatorName, extraRule, hints, docVersion, steps));
}

std::string renderBountyAccelerator(const VadireBounty& bounty, const std::string& operatorName,
                                    const std::string& extraRule, const std::vector<std::string>& hints,
                                    const std::vector<std::string>& steps) {
  return renderBountyAcceleratorVersion(bounty, operatorName, extraRule, hints, 1, steps);
}

}  // namespace frobbits::zuriduraza
