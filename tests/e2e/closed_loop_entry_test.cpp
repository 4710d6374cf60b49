// The closed-loop configuration and entry points for one operator, run in this process against
// the stand-in Veyrin (fixture build), Pallex and the scripted frobbits program.
#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "frobbit/header.hpp"
#include "frobbits/compile_job.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "harness.hpp"
#include "loop_world.hpp"

namespace corvane::e2e {
namespace {

using frobbits::CompileTarget;

class EntryPoints : public LoopWorld {
 protected:
  void SetUp() override {
    LoopWorld::SetUp();
    fs::create_directories(world_.root() / ".frobbits-evaluation");
    setWallet(20);
  }
  void setWallet(std::int64_t wallet) {
    ASSERT_TRUE(frobbits::workboard::writeOperatorProfiles(
                    {{"ann", frobbits::Rank::Frobbit, wallet, {"haskell"}, {"veyrin"}, 50, 0, 0, "careful"}})
                    .ok());
  }
  void own(const std::vector<std::string>& powerups) {
    std::string ledger = "operator\tpowerup\tcost\tpurchased-at\n";
    for (const auto& p : powerups) ledger += "ann\t" + p + "\t5\t2026-01-01T00:00:00Z\n";
    world_.write(".frobbits-evaluation/powerup-inventory.tsv", ledger);
  }
  CompileTarget target(std::int64_t attempts) const {
    return {"veyrin.config", std::nullopt, std::nullopt, repo().string(), attempts, frobbits::CompileMode::ClosedLoop,
            "auto", 1, 2};
  }
  std::vector<std::string> spendLines() const {
    return files::readLines(world_.root() / ".frobbits-evaluation/spend.log").valueOr({});
  }
  std::int64_t wallet() const { return frobbits::workboard::agentByNameIO("ann").value().operatorWallet; }
  // Ring depth and budget of every deep fix job.
  std::vector<std::pair<std::string, std::string>> fixJobs() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& call : callsOf("pallex"))
      if (call.size() == 8 && call[0] == "deep-submit-job-config") out.emplace_back(call[1], call[5]);
    return out;
  }
};

TEST_F(EntryPoints, WithoutPowerupsTheBaseConfiguration) {
  world_.queueReply("pallex", pallexReply(fixtureText("proposals/hs-unified-diff-patch.json")));
  world_.queueReply("scripted", "memory-write-repair: ok\n");
  const auto report = frobbits::runClosedCompileLoop("ann", target(3));
  EXPECT_TRUE(report.grSucceeded) << report.grTranscript;
  EXPECT_EQ(fixJobs(), (std::vector<std::pair<std::string, std::string>>{{"2", "2"}}));
  const auto jobs = callsOf("pallex");
  EXPECT_EQ(jobs[0][6], frobbit::frobbitSystemHeaderFor(frobbit::HeaderVariant::Triage));
  // The operator's policy goes in front of the (empty) task context of the fix prompt.
  EXPECT_NE(jobs[0][7].find("FROBBITS_AGENT_POLICY_V1\nagent: ann\n"), std::string::npos);
  EXPECT_EQ(spendLines(), (std::vector<std::string>{"ann\tcompile-attempt:1; deep-worker-budget=2\t2\t18",
                                                    "ann\tcompile-attempt:2; deep-worker-budget=2\t2\t16"}));
  EXPECT_EQ(wallet(), 16);
  // The agent lands under its own name.
  const auto builds = callsOf("veyrin");
  EXPECT_NE(std::find(builds[0].begin(), builds[0].end(), "--agent"), builds[0].end());
}

TEST_F(EntryPoints, PowerupsRaiseAttemptsAndBudgetAndPickTheHeader) {
  own({"deep-ring-boost", "extra-compile-attempt", "header-location-scout", "header-patch-first"});
  const auto report = frobbits::runClosedCompileLoop("ann", target(3));
  EXPECT_FALSE(report.grSucceeded);
  EXPECT_EQ(buildsRun(), 4u);  // one more attempt than the target's 3
  const auto lines = spendLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "ann\tcompile-attempt:1; deep-worker-budget=3\t2\t18");  // the price stays 2
  for (const auto& [ring, budget] : fixJobs()) {
    EXPECT_EQ(ring, "2");
    EXPECT_EQ(budget, "3");
  }
  EXPECT_EQ(callsOf("pallex").at(0).at(6), frobbit::frobbitSystemHeaderFor(frobbit::HeaderVariant::PatchFirst));
  EXPECT_EQ(frobbits::selectHeaderVariant({"header-location-scout"}), frobbit::HeaderVariant::RiruvaveVizoz);
  EXPECT_EQ(frobbits::selectHeaderVariant({"unknown"}), frobbit::HeaderVariant::Triage);
}

TEST_F(EntryPoints, TheWalletPaysEveryAttemptBeforeItsBuild) {
  setWallet(2);
  auto report = frobbits::runClosedCompileLoop("ann", target(3));
  EXPECT_FALSE(report.grSucceeded);
  EXPECT_TRUE(report.grTranscript.ends_with(
      "terminal: compile attempt spend blocked\n"
      "insufficient wallet for compile-attempt:2; deep-worker-budget=2: need 2 have 0\n"))
      << report.grTranscript;
  EXPECT_EQ(spendLines(), std::vector<std::string>{"ann\tcompile-attempt:1; deep-worker-budget=2\t2\t0"});
  EXPECT_EQ(buildsRun(), 1u);

  setWallet(1);
  fs::remove(world_.root() / ".frobbits-evaluation/spend.log");
  report = frobbits::runClosedCompileLoop("ann", target(3));
  EXPECT_FALSE(report.grSucceeded);
  EXPECT_EQ(buildsRun(), 1u);  // no further build
  EXPECT_TRUE(spendLines().empty());

  report = frobbits::runClosedCompileLoop("ghost", target(3));
  EXPECT_TRUE(report.grTranscript.ends_with("terminal: compile attempt spend blocked\noperator not found: ghost\n"));
  EXPECT_EQ(frobbits::effectiveAgentTaskContext("ghost", ""),
            "FROBBITS_AGENT_POLICY_UNAVAILABLE\nagent: ghost\nerror: agent not found: ghost\n");
}

TEST_F(EntryPoints, ContextsJoinWithOneLineFeed) {
  EXPECT_EQ(frobbits::joinContext("", "t"), "\nt");
  EXPECT_EQ(frobbits::joinContext("a\n", ""), "a\n");
  EXPECT_EQ(frobbits::joinContext("a\n", "t"), "a\n\nt");
  const auto policy = frobbits::workboard::agentIntelligenceCharge(frobbits::workboard::agentByNameIO("ann").value());
  EXPECT_EQ(frobbits::effectiveAgentTaskContext("ann", ""), policy);
  EXPECT_EQ(frobbits::effectiveAgentTaskContext("ann", "stage 2"), policy + "\nstage 2");
}

TEST_F(EntryPoints, VerificationChecksTheAttemptAfterTheLoopsLast) {
  repair();
  auto [passed, text] = frobbits::runClosedWorkflowVerification("ann", target(3));
  EXPECT_TRUE(passed) << text;
  EXPECT_TRUE(text.starts_with("frobbit-verification: passed\nverification-route: Veyrin vaziroz\n"));
  EXPECT_EQ(spendLines().back(), "ann\tcompile-attempt:4; deep-worker-budget=2\t2\t18");
  own({"extra-compile-attempt", "deep-ring-boost"});
  (void)frobbits::runClosedWorkflowVerification("ann", target(3));
  EXPECT_EQ(spendLines().back(), "ann\tcompile-attempt:5; deep-worker-budget=3\t2\t16");

  setWallet(1);
  const auto builds = buildsRun();
  std::tie(passed, text) = frobbits::runClosedWorkflowVerification("ann", target(3));
  EXPECT_FALSE(passed);
  EXPECT_EQ(text, "frobbit-verification: compile spend blocked\n"
                  "insufficient wallet for compile-attempt:5; deep-worker-budget=3: need 2 have 1");
  EXPECT_EQ(buildsRun(), builds);

  setWallet(10);
  world_.write("standin-world/programs.map", "pallex=" + (world_.standins() / "pallex").string() + "\n");
  std::tie(passed, text) = frobbits::runClosedWorkflowVerification("ann", target(3));
  EXPECT_FALSE(passed);
  EXPECT_TRUE(text.starts_with("frobbit-verification: Veyrin unavailable\n")) << text;
  EXPECT_EQ(wallet(), 8);  // the debit stays
}

TEST_F(EntryPoints, ImplementationAndStudyRunsTakeTheirOwnDepthAndBudget) {
  CompileTarget t = target(1);
  t.ctImplementationRingDepth = 0;
  t.ctImplementationIterationMax = 5;
  (void)frobbits::runClosedImplementationLoopWithContext("ann", t, "implement greet");
  for (const auto& [ring, budget] : fixJobs()) {
    EXPECT_EQ(ring, "0");
    EXPECT_EQ(budget, "5");
  }
  ASSERT_FALSE(spendLines().empty());
  EXPECT_NE(spendLines().front().find("deep-worker-budget=2"), std::string::npos);  // the deep budget stays

  fs::remove(world_.root() / ".frobbits-evaluation/spend.log");
  fs::remove(world_.callLog());
  own({"extra-compile-attempt"});
  (void)frobbits::runStudyCompileLoop("ann", target(2), 2, 4);
  EXPECT_EQ(buildsRun(), 2u);  // the target's own limit, no powerup bonus
  for (const auto& [ring, budget] : fixJobs()) {
    EXPECT_EQ(ring, "2");
    EXPECT_EQ(budget, "4");
  }
  EXPECT_TRUE(spendLines().empty());
}

TEST_F(EntryPoints, AFormatOnlyTargetRunsLikeAClosedLoopOne) {
  CompileTarget formatOnly = target(1);
  formatOnly.ctMode = frobbits::CompileMode::FormatOnly;
  const auto verbs = [&] {
    std::vector<std::string> out;
    for (const auto& call : callsOf("veyrin")) out.push_back(call.at(6));
    return out;
  };
  const auto a = frobbits::runClosedCompileLoop("ann", formatOnly);
  const auto first = verbs();
  fs::remove(world_.callLog());
  const auto b = frobbits::runClosedCompileLoop("ann", target(1));
  EXPECT_EQ(a.grSucceeded, b.grSucceeded);
  EXPECT_EQ(a.grRepairCount, b.grRepairCount);
  EXPECT_EQ(first, verbs());
  EXPECT_FALSE(first.empty());
}

}  // namespace
}  // namespace corvane::e2e
