/*
 * Joins a profile's name, rank, skills, tools and context into one labelled text block. Values go
 * in as they stand, so a context of several lines spreads over several lines.
 */
#include "frobbits/agent_policy.hpp"

#include "frobbits/catalog.hpp"
#include "frobbits/text.hpp"

namespace frobbits {

std::string agentIntelligenceCharge(const FrobbitOperator& p) {
  return "FROBBITS_AGENT_POLICY_V1\nagent: " + p.operatorName + "\nstatus: " + renderRank(p.operatorRank) +
         "\nskills: " + joinWith(",", p.operatorSkills) + "\ntools: " + joinWith(",", p.operatorTools) +
         "\ntraits-and-header-policy: " + p.operatorContext +
         "\nApply this agent policy to task decomposition, checking, coalescence, and stopping decisions.\n";
}

}  // namespace frobbits
