// The entry points of live closed-loop work, run in this process against the stand-ins: what
// the operator's powerups and wallet make of the loop, seen in the Pallex and Veyrin vectors
// and in "spend.log".
#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "frobbit/header.hpp"
#include "frobbits/compile_job.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "harness.hpp"
#include "loop_world.hpp"

namespace corvane::e2e {
namespace {

using frobbits::CompileMode;
using frobbits::CompileTarget;
using frobbits::FrobbitOperator;
using frobbits::Rank;

// Calls the closed-loop functions directly and judges them by what they leave behind: the vectors
// logged for Pallex and Veyrin, the spend log and the stored wallet. A test first enrols the
// operator, which fixes the wallet and powerups the call will find, then passes a target with the
// attempt limit. The build fails until repair() is called, so a test without it sees fix requests
// and spent attempts, and one with it sees a passing build.
class EntryWorld : public LoopWorld {
 protected:
  // The directory is made after the base's own setup, so a test that finds no spend.log in it
  // knows that nothing was paid.
  void SetUp() override {
    LoopWorld::SetUp();
    fs::create_directories(world_.evaluationRoot());
  }
  // Replaces both the profiles and the inventory, so a second call in one test restores the wallet
  // and changes the powerups. Only "ann" is ever enrolled. A failed ASSERT here leaves this method
  // but not the test that called it.
  void enrol(std::int64_t wallet, const std::vector<std::string>& powerups = {}) const {
    ASSERT_TRUE(frobbits::workboard::writeOperatorProfiles(
        {FrobbitOperator{"ann", Rank::Frobbit, wallet, {"haskell"}, {"frobbit"}, 50, 0, 0, "careful"}}));
    // The cost column is only a record of the purchase: enrolling with 100 and four powerups still
    // leaves 98 after one attempt costing 2.
    std::string inventory = "operator\tpowerup\tcost\tpurchased-at\n";
    for (const auto& p : powerups) inventory += "ann\t" + p + "\t5\t2026-01-01T00:00:00Z\n";
    world_.write(".frobbits-evaluation/powerup-inventory.tsv", inventory);
  }
  // The implementation values 0 and 5 differ from the depth 2 and budget 2 of an ordinary fix
  // request, so a test can tell which pair a call used.
  CompileTarget target(std::int64_t attempts, CompileMode mode = CompileMode::ClosedLoop) const {
    CompileTarget t;
    t.ctVeyrinConfig = "veyrin.config";
    t.ctRepository = repo().string();
    t.ctMaxAttempts = attempts;
    t.ctMode = mode;
    t.ctLanding = "diff-json";
    t.ctImplementationRingDepth = 0;
    t.ctImplementationIterationMax = 5;
    return t;
  }
  // A row holds the operator, the reason, the price and the wallet after paying, as in 100 - 2 =
  // 98.
  std::string spendLog() const { return world_.read(".frobbits-evaluation/spend.log"); }
  // Ring depth and budget of every fix request.
  std::vector<std::pair<std::string, std::string>> pallexDepthAndBudget() const {
    std::vector<std::pair<std::string, std::string>> out;
    // Within a logged vector, 0 is the Pallex word, 1 the depth, 5 the budget, 6 the system header
    // and 7 the prompt. at() throws on a shorter vector instead of reading past its end.
    for (const auto& call : callsOf("pallex")) out.emplace_back(call.at(1), call.at(5));
    return out;
  }
};

TEST_F(EntryWorld, WithoutPowerupsTheLoopRunsAtDepthTwoAndBudgetTwo) {
  for (const auto mode : {CompileMode::ClosedLoop, CompileMode::FormatOnly}) {
    // Both modes share one world, so the logs are emptied and the wallet refilled before each;
    // otherwise the second pass would also see the first one's request and payment.
    world_.write("calls.log", "");
    world_.write(".frobbits-evaluation/spend.log", "");
    enrol(100);
    const auto report = frobbits::runClosedCompileLoop("ann", target(1, mode));
    EXPECT_FALSE(report.grSucceeded);
    EXPECT_EQ(pallexDepthAndBudget(), (std::vector<std::pair<std::string, std::string>>{{"2", "2"}}));
    const auto fix = callsOf("pallex").at(0);
    // Triage is the header sent when no powerup chooses another.
    EXPECT_NE(fix.at(6).find(frobbit::frobbitSystemHeaderFor(frobbit::HeaderVariant::Triage)), std::string::npos);
    // The agent's policy reaches the prompt as its task context.
    EXPECT_NE(fix.at(7).find("FROBBITS_AGENT_POLICY_V1\nagent: ann\nstatus: frobbit\n"), std::string::npos);
    for (const auto& call : callsOf("veyrin")) {
      const auto agent = std::find(call.begin(), call.end(), "--agent");
      // Must stop the test here, because the next line reads the element after the one found.
      ASSERT_NE(agent, call.end());
      EXPECT_EQ(*(agent + 1), "ann");
    }
    EXPECT_EQ(spendLog(), "ann\tcompile-attempt:1; deep-worker-budget=2\t2\t98\n");
  }
}

TEST_F(EntryWorld, PowerupsAddAnAttemptDeepenTheBudgetAndChooseTheHeader) {
  // The extra attempt turns a limit of 1 into two fix requests, and the ring boost raises the
  // budget from 2 to 3 while the depth stays 2. With both header powerups held, PatchFirst is sent
  // although the scout is listed first.
  enrol(100, {"deep-ring-boost", "extra-compile-attempt", "header-location-scout", "header-patch-first"});
  frobbits::runClosedCompileLoop("ann", target(1));
  EXPECT_EQ(pallexDepthAndBudget(), (std::vector<std::pair<std::string, std::string>>{{"2", "3"}, {"2", "3"}}));
  EXPECT_NE(callsOf("pallex").at(0).at(6).find(frobbit::frobbitSystemHeaderFor(frobbit::HeaderVariant::PatchFirst)),
            std::string::npos);
  // The larger budget does not raise the price: each attempt still costs 2, so the wallet goes
  // from 100 to 98 to 96.
  EXPECT_EQ(spendLog(),
            "ann\tcompile-attempt:1; deep-worker-budget=3\t2\t98\n"
            "ann\tcompile-attempt:2; deep-worker-budget=3\t2\t96\n");
}

TEST_F(EntryWorld, AGivenHeaderWinsOverThePowerups) {
  // This powerup alone would select PatchFirst, so finding the other header proves that the
  // argument overrides it.
  enrol(100, {"header-patch-first"});
  frobbits::runClosedCompileLoopWithHeader("ann", target(1), "mind the greeting", frobbit::HeaderVariant::RiruvaveVizoz);
  const auto fix = callsOf("pallex").at(0);
  EXPECT_NE(fix.at(6).find(frobbit::frobbitSystemHeaderFor(frobbit::HeaderVariant::RiruvaveVizoz)), std::string::npos);
  // The given context comes after the policy's last sentence, parted from it by a blank line.
  EXPECT_NE(fix.at(7).find("Apply this agent policy to task decomposition, checking, coalescence, and stopping "
                           "decisions.\n\nmind the greeting"),
            std::string::npos);
}

TEST_F(EntryWorld, TheStagesTaskContextFollowsThePolicy) {
  enrol(100, {"header-patch-first"});
  // This call takes no header, so the powerup still decides it; only the context is added.
  frobbits::runClosedCompileLoopWithContext("ann", target(1), "stage: rename the greeting");
  const auto fix = callsOf("pallex").at(0);
  EXPECT_NE(fix.at(6).find(frobbit::frobbitSystemHeaderFor(frobbit::HeaderVariant::PatchFirst)), std::string::npos);
  EXPECT_NE(fix.at(7).find("FROBBITS_AGENT_POLICY_V1\nagent: ann\n"), std::string::npos);
  EXPECT_NE(fix.at(7).find("decisions.\n\nstage: rename the greeting"), std::string::npos);
}

TEST_F(EntryWorld, TheWalletPaysEachAttemptUntilItCannot) {
  // Exactly one attempt's price: the first payment leaves 0 and the second is refused, though the
  // target allows three.
  enrol(2);
  const auto report = frobbits::runClosedCompileLoop("ann", target(3));
  EXPECT_FALSE(report.grSucceeded);
  EXPECT_TRUE(report.grTranscript.ends_with(
      "terminal: compile attempt spend blocked\n"
      "insufficient wallet for compile-attempt:2; deep-worker-budget=2: need 2 have 0\n"))
      << report.grTranscript;
  // One build for one payment shows that an attempt is paid for before it is built.
  EXPECT_EQ(buildsRun(), 1u);
  EXPECT_EQ(spendLog(), "ann\tcompile-attempt:1; deep-worker-budget=2\t2\t0\n");
  EXPECT_EQ(frobbits::workboard::agentByNameIO("ann")->operatorWallet, 0);
}

TEST_F(EntryWorld, NoBuildWithoutTheFirstPayment) {
  // One short of the price: the payment is refused whole and nothing is taken.
  enrol(1);
  const auto poor = frobbits::runClosedCompileLoop("ann", target(3));
  EXPECT_TRUE(poor.grTranscript.ends_with("need 2 have 1\n")) << poor.grTranscript;
  const auto stranger = frobbits::runClosedCompileLoop("zed", target(3));
  EXPECT_EQ(stranger.grTranscript, "terminal: compile attempt spend blocked\noperator not found: zed\n");
  // Covers both runs above, the poor operator's and the unknown one's.
  EXPECT_EQ(buildsRun(), 0u);
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/spend.log"));
}

TEST_F(EntryWorld, VerificationPaysTheAttemptAfterTheLoopsLast) {
  enrol(100);
  // Verification is numbered one past the loop's limit: 3 gives attempt 4, and with the extra
  // attempt 4 gives attempt 5. It is paid for even when it fails.
  const auto [passed, text] = frobbits::runClosedWorkflowVerification("ann", target(3));
  EXPECT_FALSE(passed);
  EXPECT_TRUE(text.starts_with("frobbit-verification: failed\nverification-route: Veyrin vaziroz\n")) << text;
  // Refills the wallet, which is why both rows end in 98, while the spend log keeps the earlier
  // row.
  enrol(100, {"extra-compile-attempt", "deep-ring-boost"});
  repair();
  EXPECT_TRUE(frobbits::runClosedWorkflowVerification("ann", target(3)).first);
  EXPECT_EQ(spendLog(),
            "ann\tcompile-attempt:4; deep-worker-budget=2\t2\t98\n"
            "ann\tcompile-attempt:5; deep-worker-budget=3\t2\t98\n");
}

TEST_F(EntryWorld, VerificationRefusedOrWithoutVeyrin) {
  enrol(1);
  const auto refused = frobbits::runClosedWorkflowVerification("ann", target(3));
  EXPECT_FALSE(refused.first);
  // Unlike the loop's transcript, this text has no closing line feed.
  EXPECT_EQ(refused.second,
            "frobbit-verification: compile spend blocked\n"
            "insufficient wallet for compile-attempt:4; deep-worker-budget=2: need 2 have 1");
  EXPECT_TRUE(callsOf("veyrin").empty());

  enrol(10);
  // The map now names Pallex alone, so Veyrin cannot be resolved; the 2 is taken from the 10 all
  // the same.
  world_.write("standin-world/programs.map", "pallex=" + (world_.standins() / "pallex").string() + "\n");
  const auto [passed, text] = frobbits::runClosedWorkflowVerification("ann", target(3));
  EXPECT_FALSE(passed);
  EXPECT_TRUE(text.starts_with("frobbit-verification: Veyrin unavailable\n")) << text;
  EXPECT_EQ(frobbits::workboard::agentByNameIO("ann")->operatorWallet, 8);  // the payment stays
}

TEST_F(EntryWorld, ImplementationRunsOnTheTargetsImplementationValues) {
  enrol(100);
  // With the source already repaired no fix request is needed, so the single Pallex call must be
  // the implementation's own.
  repair();
  frobbits::runClosedImplementationLoopWithContext("ann", target(3), "add a farewell");
  const auto calls = callsOf("pallex");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].at(0), "deep-submit-job-config");
  EXPECT_EQ(calls[0].at(1), "0");
  EXPECT_EQ(calls[0].at(5), "5");
  EXPECT_NE(calls[0].at(7).find("add a farewell"), std::string::npos);
  EXPECT_EQ(spendLog(), "ann\tcompile-attempt:1; deep-worker-budget=2\t2\t98\n");
}

TEST_F(EntryWorld, AStudyRunTakesItsOwnDepthAndBudgetAndPaysNothing) {
  // Neither the empty wallet nor the powerups may count: the run is not blocked, makes one request
  // instead of two, and keeps the Triage header.
  enrol(0, {"extra-compile-attempt", "header-patch-first"});
  const auto report = frobbits::runStudyCompileLoop("ann", target(1), 2, 4);
  EXPECT_FALSE(report.grSucceeded);
  EXPECT_EQ(pallexDepthAndBudget(), (std::vector<std::pair<std::string, std::string>>{{"2", "4"}}));
  EXPECT_NE(callsOf("pallex").at(0).at(6).find(frobbit::frobbitSystemHeaderFor(frobbit::HeaderVariant::Triage)),
            std::string::npos);
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/spend.log"));
}

}  // namespace
}  // namespace corvane::e2e
