// `academy-closed-loop-exam` end to end: the foundation exam repairs drill-hs-102's fixture
// through the closed compile loop on the Veyrin and Pallex stand-ins, lands its assessment
// record and ledger row, and from then on the compiler-job gate admits the agent.
#include <gtest/gtest.h>

#include "drill_world.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

// The repair of drill-hs-102 as the module Challenge of its fixture.
const std::string kDrill102Repair =
    R"({"format": "QX_HS_UNIFIED_DIFF_V1", "action": "PATCH", "location": "lib/Challenge.hs:5:11", )"
    R"("summary": "Fix the typo.", "path": "lib/Challenge.hs", )"
    R"("diff": "--- a/lib/Challenge.hs\n+++ b/lib/Challenge.hs\n@@ -4,2 +4,2 @@\n size :: [a] -> Int\n-size xs = lenght xs\n+size xs = length xs\n"})";

// Puts one operator, wrench, through the gate, the exam and the gate again. Each step is a
// separate program run, so the state passes between them only through files in the world. The exam
// needs two things in place first: a passed foundation row in the attempts ledger and a queued
// Pallex reply holding the repair.
class ClosedLoopExamCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    setUpDrillWorld(world_);
    // Pairs the misspelt line with the compiler error it causes. The queued diff replaces that
    // line with "length xs", after which the rule has nothing to match.
    world_.write("standin-world/veyrin/build-rules.tsv",
                 "size xs = lenght xs\tskein:cabal:error Variable not in scope: lenght :: [a] -> Int\n");
  }
  std::string eligibility() const { return world_.run("frobbits", {"academy-closed-loop-eligibility", "wrench"}).out; }
  World world_;
};

TEST_F(ClosedLoopExamCommand, APassedFoundationExamOpensTheGate) {
  EXPECT_EQ(eligibility(),
            "academy-closed-loop-eligibility:\noperator: wrench\ngate-required: True\nstatus: blocked\n"
            "reason: operator wrench has not passed veyrin-closed-loop-foundation\n\n");
  // Without a passed prerequisite the exam stops at this line, before any repair is tried.
  const auto refused = world_.run("frobbits", {"academy-closed-loop-exam", "wrench", "veyrin-closed-loop-foundation"});
  EXPECT_EQ(refused.out, "academy-closed-loop-exam: prerequisites or rank not met for veyrin-closed-loop-foundation\n");

  // Supplies that prerequisite directly as a ledger row, instead of sitting the first exam.
  world_.write(".frobbits-evaluation/academy-attempts.tsv",
               "operator\texam\tlevel\tstatus\tscore\tevidence\thash\tstamp\n"
               "wrench\tfrobbit-foundation\tstage-1\tpassed\t2\tacademy-wrench\t1-1\t2026-01-01T00:00:00Z\n");
  // Must be queued before the exam runs. One reply is enough, as the first repair succeeds and the
  // report counts "repairs: 1".
  world_.queueReply("pallex", "artifact: " + kDrill102Repair +
                                  "\ngearbox-count: 1\nprovider-calls: 1\nquarn-route: q\nverdict-escape: 0\n");
  const auto r = world_.run("frobbits", {"academy-closed-loop-exam", "wrench", "veyrin-closed-loop-foundation"});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.out.starts_with("academy-closed-loop-exam: passed\noperator: wrench\n"
                                "exam: veyrin-closed-loop-foundation\nscore: 1/1\nledger: recorded\n"
                                "promotion: none; existing status retained\n  drill: drill-hs-102\n"
                                "  status: passed\n  online: True\n  repairs: 1\n"))
      << r.out << r.err;
  EXPECT_TRUE(world_.pathExists(".frobbits-evaluation/academy-closed-loop-attempts.tsv"));
  EXPECT_TRUE(fs::exists(world_.home() / ".frobbits-evaluation/fixtures/drill-hs-102"));
  // The record names the header and the repair count, which must agree with the printed report.
  const auto assessments = world_.read(".frobbits-evaluation/operator-assessments.log");
  EXPECT_NE(assessments.find("operator: wrench\nexam: veyrin-closed-loop-foundation\ndrill: drill-hs-102\n"
                             "status: passed\nheader: Triage\nrepairs: 1\n"),
            std::string::npos)
      << assessments;
  // The same question as at the start, now answered by what the exam wrote. An empty line stands
  // where the reason was.
  EXPECT_EQ(eligibility(),
            "academy-closed-loop-eligibility:\noperator: wrench\ngate-required: True\nstatus: eligible\n\n\n");
}

}  // namespace
}  // namespace corvane::e2e
