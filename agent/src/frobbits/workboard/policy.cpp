/*
 * Renders an agent's profile fields into a fixed text block and hashes that same text, so the
 * identifier follows whatever the model is told.
 */
#include "frobbits/workboard/policy.hpp"

#include "corvane/core/digest.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/text.hpp"

namespace frobbits::workboard {

std::string agentIntelligenceCharge(const FrobbitOperator& p) {
  // List order matters: the same skills in another order give a different block and hash.
  return "FROBBITS_AGENT_POLICY_V1\n"
         "agent: " + p.operatorName + "\n" +
         "status: " + renderRank(p.operatorRank) + "\n" +
         "skills: " + joinWith(",", p.operatorSkills) + "\n" +
         "tools: " + joinWith(",", p.operatorTools) + "\n" +
         "traits-and-header-policy: " + p.operatorContext + "\n" +
         "Apply this agent policy to task decomposition, checking, coalescence, and stopping decisions.\n";
}

std::string agentPolicyHash(const FrobbitOperator& profile) {
  // Rewording the fixed lines above changes the hash of every agent, even with its profile
  // untouched.
  return "policy-v2-" + corvane::contentDigest(agentIntelligenceCharge(profile));
}

}  // namespace frobbits::workboard
