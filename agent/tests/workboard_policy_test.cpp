/*
 * The tests fix the exact policy text built from an agent and the hash that identifies it. Name,
 * rank, skills, tools and context appear in the text; wallet and track record do not, so an agent
 * keeps its hash as it works.
 */
#include "frobbits/workboard/policy.hpp"

#include <gtest/gtest.h>

namespace frobbits::workboard {
namespace {

const FrobbitOperator kScout{"scout-1", Rank::PreFrobbit, 0, {"haskell"}, {"frobbit"}, 0, 0, 0, "enrolled agent"};

TEST(AgentPolicy, WorkedExample) {
  const auto block = agentIntelligenceCharge(kScout);
  EXPECT_EQ(block,
            "FROBBITS_AGENT_POLICY_V1\nagent: scout-1\nstatus: pre-frobbit\nskills: haskell\ntools: frobbit\n"
            "traits-and-header-policy: enrolled agent\n"
            "Apply this agent policy to task decomposition, checking, coalescence, and stopping decisions.\n");
  EXPECT_EQ(block.size(), 226u);
  // Pins the hash to a literal value, so any change to the wording of the block shows up here.
  EXPECT_EQ(agentPolicyHash(kScout), "policy-v2-7773889618505698597");
}

TEST(AgentPolicy, WhatChangesTheBlockAndWhatDoesNot) {
  FrobbitOperator richer = kScout;
  richer.operatorWallet = 99, richer.operatorReliability = 7, richer.operatorCompleted = 3, richer.operatorFailed = 1;
  EXPECT_EQ(agentPolicyHash(richer), agentPolicyHash(kScout));
  // The order of skills counts: the same two skills swapped give another hash.
  FrobbitOperator a = kScout, b = kScout;
  a.operatorSkills = {"a", "b"};
  b.operatorSkills = {"b", "a"};
  EXPECT_NE(agentPolicyHash(a), agentPolicyHash(b));
  FrobbitOperator none = kScout;
  // Without skills the label stays, followed by nothing.
  none.operatorSkills = {};
  none.operatorRank = Rank::Vadire;
  EXPECT_NE(agentIntelligenceCharge(none).find("\nskills: \n"), std::string::npos);
  EXPECT_NE(agentIntelligenceCharge(none).find("\nstatus: vadire\n"), std::string::npos);
}

}  // namespace
}  // namespace frobbits::workboard
