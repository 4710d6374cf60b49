#pragma once
// The agent policy block: what the model is told about an agent on every turn it takes (who
// it is, its rank, skills, tools and traits). A pure function of the profile; its wallet and
// counters never change it.
#include <string>

#include "frobbits/types.hpp"

namespace frobbits {

// "FROBBITS_AGENT_POLICY_V1", the agent, status, skills, tools and traits lines and the closing
// instruction, each followed by a line feed; no field is trimmed or escaped.
std::string agentIntelligenceCharge(const FrobbitOperator& profile);

}  // namespace frobbits
