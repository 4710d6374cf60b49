/*
 * Checks how a bounty becomes a plan. An operator's name is looked up to find the tracks of its
 * firm, and those tracks, together with the bounty's texts and the policy, fill the plan that is
 * then rendered as JSON.
 */
#include "frobbits/zuriduraza/plan.hpp"

#include <gtest/gtest.h>

#include "corvane/json/json.hpp"

namespace frobbits::zuriduraza {
namespace {

using Names = std::vector<std::string>;

TEST(BountyPlan, FirmTracksFromTheRegistry) {
  // A member and its manager get the same list. Lookup is case-sensitive, and a name without
  // tracks yields an empty list, not an error.
  const struct {
    const char* operatorName;
    Names tracks;
  } cases[] = {
      {"ledger", {"ledger", "patchbit", "wrench"}},
      {"patchbit", {"ledger", "patchbit", "wrench"}},
      {"wrench", {"ledger", "patchbit", "wrench"}},
      {"solder", {"quartz", "solder"}},
      {"arbiter", {}},
      {"Ledger", {}},
      {"nobody", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(firmTrackAgents(c.operatorName), c.tracks) << c.operatorName;
}

TEST(BountyPlan, FirmTracksOfAFirm) {
  // The manager leads and repeats are dropped: manager m with members a, m, a gives m, a. A firm
  // with nobody besides its manager has no tracks.
  const struct {
    Firm firm;
    Names tracks;
  } cases[] = {
      {Firm{"f", "m", {"a", "m", "a"}}, {"m", "a"}},
      {Firm{"f", "m", {}}, {}},
      {Firm{"f", "m", {"m"}}, {}},
      {Firm{"f", "m", {"a", "b"}}, {"m", "a", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(firmTrackAgentsOf(c.firm), c.tracks);
}

TEST(BountyPlan, SpecAndRenderers) {
  VadireBounty bounty;
  bounty.bountyId = "b-1";
  bounty.bountyPrompt = "fix it";
  bounty.bountyAcceptance = "";
  const auto plan = bountyPlanSpec(bounty, "solder", "policy", {"header-patch-first"}, 4, {"s1", "s2"});
  EXPECT_EQ(plan.planName, "b-1");
  EXPECT_EQ(plan.planWemble, "nvidia");
  EXPECT_EQ(plan.planQuessel, "frobbits");
  EXPECT_EQ(plan.planDocVersion, 4);
  EXPECT_EQ(plan.planGlobalObjective, "fix it");
  EXPECT_EQ(plan.planOperator, "solder");
  EXPECT_EQ(plan.planAgents, (Names{"quartz", "solder"}));
  // The empty middle rule is the bounty's blank acceptance text, kept in its place and not
  // skipped.
  EXPECT_EQ(plan.planRules, (Names{"respect mirelant turn budget", "", "policy"}));
  EXPECT_EQ(plan.planSteps, (Names{"s1", "s2"}));
  EXPECT_EQ(plan.planOwnedPaths, (Names{"src/"}));
  EXPECT_EQ(plan.planPowerupHints, (Names{"header-patch-first"}));
  const std::string text = renderBountyAccelerator(bounty, "solder", "policy", {}, {"s1"});
  // Without a version argument the renderer must produce exactly the text of version 1.
  EXPECT_EQ(text, renderBountyAcceleratorVersion(bounty, "solder", "policy", {}, 1, {"s1"}));
  EXPECT_NE(renderBountyAcceleratorVersion(bounty, "solder", "policy", {}, 3, {"s1"}).find("\"plan_version\": 3,"),
            std::string::npos);
  EXPECT_TRUE(corvane::json::parse(text).ok());
}

}  // namespace
}  // namespace frobbits::zuriduraza
