// The closed-loop configuration of one operator's run, the payment of an attempt and the
// policy block in front of the task context.
#include <gtest/gtest.h>

#include <limits>

#include "corvane/core/files.hpp"
#include "frobbits/compile_job.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits {
namespace {

namespace fs = std::filesystem;
using frobbit::HeaderVariant;
using frobbits::testing::ScratchWorld;

// A relative path, so the reads below depend on the current directory.
const fs::path kRoot = ".frobbits-evaluation";

// A failed read becomes a marker text, so a missing file shows up as an ordinary mismatch in the
// comparison.
std::string read(const fs::path& p) { return corvane::files::readFile(p).valueOr("<missing>"); }

// The ring depth of 0 and iteration limit of 5 differ from what the configuration test expects, so
// it would notice if either were copied straight into the closed-loop configuration.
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

// Without powerups there are 3 attempts, a budget of 2 and the Triage header. One powerup adds an
// attempt, another adds 1 to the budget, and a repeated one counts once, so 3 becomes 4 and not 5.
// Names must match exactly, and header-patch-first wins over header-location-scout.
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
    // Both modes must give the same values; the mode does not affect any field checked here.
    for (const auto mode : {CompileMode::ClosedLoop, CompileMode::FormatOnly}) {
      const auto config = closedLoopConfig("ann", target(3, mode), "ctx", c.powerups, header);
      EXPECT_EQ(config.gcMaxAttempts, c.attempts);
      EXPECT_EQ(config.gcDeepBudget, c.budget);
      // The iteration limit follows the deep budget, so it is 2 or 3 here, not the 5 set in the
      // target. The ring depth below is likewise 2 although the target says 0.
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
      // Checks only that a hook is set; it is not called here.
      EXPECT_TRUE(static_cast<bool>(config.gcBeforeAttempt));
    }
  }
}

TEST(ClosedLoopConfig, TheLargestAttemptCountStaysTheLargest) {
  // Adding the extra attempt to the largest value would be signed overflow, which is undefined in
  // C++, so the count has to stay where it is.
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  const auto config = closedLoopConfig("ann", target(most), "", {"extra-compile-attempt"}, HeaderVariant::Triage);
  EXPECT_EQ(config.gcMaxAttempts, most);
}

TEST(ClosedLoopConfig, JoinContext) {
  // The separating newline depends on the task alone: it is written before a non-empty task even
  // when nothing precedes it, and an empty task adds nothing.
  EXPECT_EQ(joinContext("", "t"), "\nt");
  EXPECT_EQ(joinContext("p\n", ""), "p\n");
  EXPECT_EQ(joinContext("p\n", "t"), "p\n\nt");
  EXPECT_EQ(joinContext("", ""), "");
}

class AttemptDebit : public ::testing::Test {
 protected:
  // The name ann is listed twice, with wallets of 5 and 9. The balances logged in the tests below
  // start from 5, so the first entry is the one that pays.
  void SetUp() override {
    world_.write("frobbit.config", "");
    world_.mkdir(kRoot);
    EXPECT_TRUE(workboard::writeOperatorProfiles({FrobbitOperator{"ann", Rank::Frobbit, 5, {}, {}, 50, 0, 0, ""},
                                                  FrobbitOperator{"neg", Rank::Frobbit, -5, {}, {}, 50, 0, 0, ""},
                                                  FrobbitOperator{"ann", Rank::Vadire, 9, {"x"}, {}, 1, 2, 3, ""}}));
  }
  ScratchWorld world_;
};

// Each attempt costs 2 whatever its budget, so the wallet goes from 5 to 3 to 1 and the third
// attempt is refused. The log shows the amount and then the balance left, and neither the refusal
// nor the unknown operator adds a line.
TEST_F(AttemptDebit, DebitOfAnAttemptLogsItsSpend) {
  ASSERT_TRUE(debitCompileAttempt("ann", 3, 1));
  ASSERT_TRUE(debitCompileAttempt("ann", 2, 2));
  EXPECT_EQ(debitCompileAttempt("ann", 2, 3).error(),
            "insufficient wallet for compile-attempt:3; deep-worker-budget=2: need 2 have 1");
  EXPECT_EQ(debitCompileAttempt("bob", 2, 1).error(), "operator not found: bob");
  EXPECT_EQ(read(kRoot / "spend.log"),
            "ann\tcompile-attempt:1; deep-worker-budget=3\t2\t3\n"
            "ann\tcompile-attempt:2; deep-worker-budget=2\t2\t1\n");
}

// The verification is paid as the attempt after the last one. At the largest count that number
// cannot grow, so the log shows the largest value itself. The spend is logged although the
// verification does not pass.
TEST_F(AttemptDebit, TheVerificationAfterTheLargestAttemptCountIsPaidAsTheLargest) {
  const auto [passed, report] = runClosedWorkflowVerification("ann", target(std::numeric_limits<std::int64_t>::max()));
  EXPECT_FALSE(passed);
  EXPECT_EQ(read(kRoot / "spend.log"), "ann\tcompile-attempt:9223372036854775807; deep-worker-budget=2\t2\t3\n");
}

TEST(EffectiveContext, PolicyInFrontOrTheUnavailableBlock) {
  ScratchWorld world;
  world.write("frobbit.config", "");
  world.mkdir(kRoot);
  const FrobbitOperator ann{"ann", Rank::Frobbit, 5, {"s"}, {"t"}, 50, 0, 0, "careful"};
  ASSERT_TRUE(workboard::writeOperatorProfiles({ann}));
  // With no task the context is the policy alone, without a separator. An unknown agent does not
  // lose its task: an error block takes the place of the policy, and since that block already ends
  // in a newline, the separator makes an empty line.
  EXPECT_EQ(effectiveAgentTaskContext("ann", ""), workboard::agentIntelligenceCharge(ann));
  EXPECT_EQ(effectiveAgentTaskContext("ann", "task"), workboard::agentIntelligenceCharge(ann) + "\ntask");
  EXPECT_EQ(effectiveAgentTaskContext("zed", "task"),
            "FROBBITS_AGENT_POLICY_UNAVAILABLE\nagent: zed\nerror: agent not found: zed\n\ntask");
}

}  // namespace
}  // namespace frobbits
