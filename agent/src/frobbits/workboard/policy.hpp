#pragma once
// Frobbits.Workboard.Policy: an agent's stable policy as the system tells it to the model on
// every turn the agent takes (the "FROBBITS_AGENT_POLICY_V1" block), and the short hash that
// identifies a policy version. Both read only name, rank, skills, tools and context, so wallet,
// reliability and counters never change them.
#include <string>

#include "frobbits/types.hpp"

namespace frobbits::workboard {

// Seven lines, each ended by a line feed; nothing trimmed, quoted or escaped.
std::string agentIntelligenceCharge(const FrobbitOperator& profile);
// "policy-v2-" and the content digest of the whole block.
std::string agentPolicyHash(const FrobbitOperator& profile);

}  // namespace frobbits::workboard
