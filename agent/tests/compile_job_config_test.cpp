// The closed-loop configuration of one operator's run and the stores it pays and reads through:
// the wallet, the spend log, the powerup inventory and the agent policy block.
#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "frobbits/agent_policy.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/compile_job.hpp"
#include "frobbits/economy.hpp"
#include "frobbits/powerup_inventory.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits {
namespace {

namespace fs = std::filesystem;
using frobbit::HeaderVariant;
using frobbits::testing::ScratchWorld;

const fs::path kRoot = ".frobbits-evaluation";

std::string read(const fs::path& p) { return corvane::files::readFile(p).valueOr("<missing>"); }

CompileTarget target(std::int64_t attempts, CompileMode mode = CompileMode::ClosedLoop) {
  CompileTarget t;
  t.ctVeyrinConfig = "v.config";
  t.ctVeyrinAuthority = "auth";
  t.ctRepository = "repo";
  t.ctMaxAttempts = attempts;
  t.ctMode = mode;
  t.ctLanding = "diff-apply";
  t.ctImplementationRingDepth = 0;
  t.ctImplementationIterationMax = 5;
  return t;
}

TEST(ClosedLoopConfig, PowerupsChangeAttemptsBudgetAndHeader) {
  const struct {
    std::vector<std::string> powerups;
    std::int64_t attempts, budget;
    HeaderVariant header;
  } cases[] = {
      {{}, 3, 2, HeaderVariant::Triage},
      {{"deep-ring-boost"}, 3, 3, HeaderVariant::Triage},
      {{"extra-compile-attempt"}, 4, 2, HeaderVariant::Triage},
      {{"header-location-scout"}, 3, 2, HeaderVariant::RiruvaveVizoz},
      {{"header-location-scout", "header-patch-first"}, 3, 2, HeaderVariant::PatchFirst},
      {{"Deep-Ring-Boost", "extra-compile-attempt ", "outsource-voucher"}, 3, 2, HeaderVariant::Triage},
      {{"extra-compile-attempt", "extra-compile-attempt", "deep-ring-boost"}, 4, 3, HeaderVariant::Triage},
  };
  for (const auto& c : cases) {
    const auto header = selectHeaderVariant(c.powerups);
    EXPECT_EQ(header, c.header);
    for (const auto mode : {CompileMode::ClosedLoop, CompileMode::FormatOnly}) {
      const auto config = closedLoopConfig("ann", target(3, mode), "ctx", c.powerups, header);
      EXPECT_EQ(config.gcMaxAttempts, c.attempts);
      EXPECT_EQ(config.gcDeepBudget, c.budget);
      EXPECT_EQ(config.gcIterationMax, c.budget);
      EXPECT_EQ(config.gcRingDepth, 2);
      EXPECT_EQ(config.gcHeaderVariant, c.header);
      EXPECT_EQ(config.gcVeyrinConfig, "v.config");
      EXPECT_EQ(config.gcVeyrinAuthority, std::optional<std::string>("auth"));
      EXPECT_EQ(config.gcVeyrinTarget, std::nullopt);
      EXPECT_EQ(config.gcRepository, "repo");
      EXPECT_EQ(config.gcBrannockAgent, std::optional<std::string>("ann"));
      EXPECT_EQ(config.gcLandingMode, frobbit::LandingMode::LandDiffApply);
      EXPECT_EQ(config.gcTaskContext, "ctx");
      EXPECT_TRUE(static_cast<bool>(config.gcBeforeAttempt));
    }
  }
}

TEST(ClosedLoopConfig, JoinContext) {
  EXPECT_EQ(joinContext("", "t"), "\nt");
  EXPECT_EQ(joinContext("p\n", ""), "p\n");
  EXPECT_EQ(joinContext("p\n", "t"), "p\n\nt");
  EXPECT_EQ(joinContext("", ""), "");
}

TEST(AgentPolicy, TheBlockOfAFreshAgent) {
  const FrobbitOperator scout{"scout-1", Rank::PreFrobbit, 0, {"haskell"}, {"frobbit"}, 50, 0, 0, "enrolled agent"};
  const auto block = agentIntelligenceCharge(scout);
  EXPECT_EQ(block,
            "FROBBITS_AGENT_POLICY_V1\nagent: scout-1\nstatus: pre-frobbit\nskills: haskell\ntools: frobbit\n"
            "traits-and-header-policy: enrolled agent\n"
            "Apply this agent policy to task decomposition, checking, coalescence, and stopping decisions.\n");
  EXPECT_EQ(block.size(), 226u);
  FrobbitOperator richer = scout;
  richer.operatorWallet = 99;
  richer.operatorCompleted = 7;
  EXPECT_EQ(agentIntelligenceCharge(richer), block);
  const FrobbitOperator bare{"v", Rank::Vadire, 0, {}, {"a", "", "b"}, 0, 0, 0, ""};
  EXPECT_NE(agentIntelligenceCharge(bare).find("\nstatus: vadire\nskills: \ntools: a,,b\n"), std::string::npos);
}

class Wallet : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.write("frobbit.config", "");
    world_.mkdir(kRoot);
    EXPECT_TRUE(workboard::writeOperatorProfiles({FrobbitOperator{"ann", Rank::Frobbit, 5, {}, {}, 50, 0, 0, ""},
                                                  FrobbitOperator{"neg", Rank::Frobbit, -5, {}, {}, 50, 0, 0, ""},
                                                  FrobbitOperator{"ann", Rank::Vadire, 9, {"x"}, {}, 1, 2, 3, ""}}));
  }
  static std::vector<FrobbitOperator> stored() { return workboard::readOperatorProfiles().value(); }
  ScratchWorld world_;
};

TEST_F(Wallet, ChangesAndRefusals) {
  const auto before = read(kRoot / "agents.tsv");
  EXPECT_EQ(adjustWallet("ann", -6, "buy").error(), "insufficient wallet for buy: need 6 have 5");
  EXPECT_EQ(adjustWallet("neg", 3, "gift").error(), "insufficient wallet for gift: need 3 have -5");
  EXPECT_EQ(adjustWallet("Ann", -1, "x").error(), "operator not found: Ann");
  EXPECT_EQ(adjustWallet("ann", std::numeric_limits<std::int64_t>::min(), "huge").error(),
            "insufficient wallet for huge: need 9223372036854775808 have 5");
  EXPECT_EQ(read(kRoot / "agents.tsv"), before);

  const auto paid = adjustWallet("ann", -5, "exact");
  ASSERT_TRUE(paid) << paid.error();
  EXPECT_EQ(paid->operatorWallet, 0);
  // Every profile of the name takes the first one's updated values; the others stay.
  const auto after = stored();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], *paid);
  EXPECT_EQ(after[2], *paid);
  EXPECT_EQ(after[1].operatorWallet, -5);
}

TEST_F(Wallet, DebitOfAnAttemptLogsItsSpend) {
  ASSERT_TRUE(debitCompileAttempt("ann", 3, 1));
  ASSERT_TRUE(debitCompileAttempt("ann", 2, 2));
  EXPECT_EQ(debitCompileAttempt("ann", 2, 3).error(),
            "insufficient wallet for compile-attempt:3; deep-worker-budget=2: need 2 have 1");
  EXPECT_EQ(debitCompileAttempt("bob", 2, 1).error(), "operator not found: bob");
  EXPECT_EQ(read(kRoot / "spend.log"),
            "ann\tcompile-attempt:1; deep-worker-budget=3\t2\t3\n"
            "ann\tcompile-attempt:2; deep-worker-budget=2\t2\t1\n");
}

TEST(WalletOnAFreshRoot, SeedsTheCatalogueAgentsFirst) {
  ScratchWorld world;
  world.write("frobbit.config", "");
  EXPECT_EQ(adjustWallet("wrench", -2, "x").value().operatorWallet, 40);
  EXPECT_EQ(adjustWallet("nobody", -2, "x").error(), "operator not found: nobody");
  EXPECT_EQ(workboard::readOperatorProfiles().value().size(), seedAgents().size());
  ASSERT_TRUE(appendSpendLog("wrench", "workflow-subcontract-receipt:w", -12, 52));
  EXPECT_EQ(read(kRoot / "spend.log"), "wrench\tworkflow-subcontract-receipt:w\t-12\t52\n");
}

TEST(PowerupInventory, OwnedIdsByExactName) {
  ScratchWorld world;
  world.write("frobbit.config", "");
  EXPECT_EQ(ownedPowerups("ann").value(), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(kRoot));
  world.write(kRoot / "powerup-inventory.tsv",
              "operator\tpowerup\tcost\tpurchased-at\n"
              "ann\tdeep-ring-boost\t5\t2026-01-01T00:00:00Z\r\n"
              "Ann\textra-compile-attempt\t5\tt\n"
              " ann\theader-patch-first\t5\tt\n"
              "operator\touter\t1\tt\n"
              "ann\n"
              "\n"
              "ann\t\n"
              "ann\tdeep-ring-boost\n");
  EXPECT_EQ(ownedPowerups("ann").value(), (std::vector<std::string>{"deep-ring-boost", "", "deep-ring-boost"}));
  EXPECT_EQ(ownedPowerups("operator").value(), std::vector<std::string>{});
}

TEST(EffectiveContext, PolicyInFrontOrTheUnavailableBlock) {
  ScratchWorld world;
  world.write("frobbit.config", "");
  world.mkdir(kRoot);
  const FrobbitOperator ann{"ann", Rank::Frobbit, 5, {"s"}, {"t"}, 50, 0, 0, "careful"};
  ASSERT_TRUE(workboard::writeOperatorProfiles({ann}));
  EXPECT_EQ(effectiveAgentTaskContext("ann", ""), agentIntelligenceCharge(ann));
  EXPECT_EQ(effectiveAgentTaskContext("ann", "task"), agentIntelligenceCharge(ann) + "\ntask");
  EXPECT_EQ(effectiveAgentTaskContext("zed", "task"),
            "FROBBITS_AGENT_POLICY_UNAVAILABLE\nagent: zed\nerror: agent not found: zed\n\ntask");
}

}  // namespace
}  // namespace frobbits
