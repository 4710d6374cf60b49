#pragma once
// Frobbits.Zuriduraza.Plan: the linear plan of a Vadire bounty and the agent tracks it gets
// from the planning operator's firm.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "accelerator/pallex_plan.hpp"
#include "frobbits/types.hpp"

namespace frobbits::zuriduraza {

// The firm's manager and members, later repeats dropped, when that leaves two or more names;
// none otherwise (the plan is then single-agent).
std::vector<std::string> firmTrackAgentsOf(const Firm& firm);
// The tracks of the first firm of the registry that names the operator; none without one.
std::vector<std::string> firmTrackAgents(std::string_view operatorName);

// Wemble "nvidia", quessel "frobbits", the one owned path "src/", and exactly three rules:
// "respect mirelant turn budget", the bounty's acceptance and the extra rule (empty ones kept).
accelerator::LinearPlanSpec bountyPlanSpec(const VadireBounty& bounty, const std::string& operatorName,
                                           const std::string& extraRule, const std::vector<std::string>& hints,
                                           std::int64_t docVersion, const std::vector<std::string>& steps);
std::string renderBountyAcceleratorVersion(const VadireBounty& bounty, const std::string& operatorName,
                                           const std::string& extraRule, const std::vector<std::string>& hints,
                                           std::int64_t docVersion, const std::vector<std::string>& steps);
// Document version 1.
std::string renderBountyAccelerator(const VadireBounty& bounty, const std::string& operatorName,
                                    const std::string& extraRule, const std::vector<std::string>& hints,
                                    const std::vector<std::string>& steps);

}  // namespace frobbits::zuriduraza
