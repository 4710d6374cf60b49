// `academy` and `academy-exam` end to end: the overview under both programs, and a seeded
// PreFrobbit's foundation exam answered live by the Pallex stand-in under its policy block.
#include <gtest/gtest.h>

#include <algorithm>

#include "call_log.hpp"
#include "frobbits/academy.hpp"
#include "frobbits/drills/data.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbit/header.hpp"
#include "harness.hpp"
#include "ring/directive_snippets.hpp"

namespace corvane::e2e {
namespace {

class AcademyExamCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
  }
  World world_;
};

TEST_F(AcademyExamCommand, TheOverviewUnderBothPrograms) {
  const std::string overview = frobbits::academy::academyText() + "\n";
  for (const char* program : {"frobbits", "corvane-agent"}) {
    EXPECT_EQ(world_.run(program, {"academy"}).out, overview) << program;
    // A further word after academy is ignored and gives the same text.
    EXPECT_EQ(world_.run(program, {"academy", "foo"}).out, overview) << program;
  }
  // An unknown exam id gets an error line followed by the whole overview, while a call without the
  // id gets only the line naming the two arguments.
  EXPECT_EQ(world_.run("frobbits", {"academy-exam", "wrench", "nope"}).out,
            "academy-exam: unknown exam: nope\n" + overview);
  EXPECT_EQ(world_.run("frobbits", {"academy-exam", "wrench"}).out, "academy-exam expects <operator> <exam-id>\n");
  EXPECT_TRUE(world_.callsOf("pallex").empty());
}

TEST_F(AcademyExamCommand, AnEnrolledPreFrobbitPassesTheFoundation) {
  ASSERT_TRUE(world_.run("frobbits", {"agent-enrol", "nova"}).out.starts_with("agent-enrol: ok\n"));
  const auto r = world_.run("frobbits", {"academy-exam", "nova", "frobbit-foundation"});
  EXPECT_EQ(r.status, 0);
  // Only the start and the end of the report are compared, which leaves the drill's title and the
  // reply between them open.
  EXPECT_TRUE(r.out.starts_with("academy-exam: passed\noperator: nova\nexam: frobbit-foundation\n"
                                "online-evidence: live\nscore: 1/1\ndrill: drill-hs-102 [stage 1] "))
      << r.out;
  EXPECT_TRUE(r.out.ends_with("\n\n\nprogression: proposal evidence recorded; pass veyrin-closed-loop-foundation "
                              "for frobbit status\nledger: recorded\n\n"))
      << r.out;
  // The agent reaches Pallex only through its policy block.
  const frobbits::FrobbitOperator nova{"nova", frobbits::Rank::PreFrobbit, 0, {"haskell"}, {"frobbit"},
                                       0, 0, 0, "enrolled agent"};
  const auto& drills = frobbits::drills::compileDrills();
  // The drill is looked up by the id seen in the report, so the expected prompt does not depend on
  // its place in the list.
  const auto drill = std::find_if(drills.begin(), drills.end(), [](const auto& d) { return d.drillId == "drill-hs-102"; });
  ASSERT_NE(drill, drills.end());
  const auto calls = world_.callsOf("pallex");
  // An exact count shows that one exam costs one job, and it must hold before calls[0] is read.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "deep-submit-job\tmirelant-chat/1\traw/1\tgoverned-fix/1\t2\t" +
                          logged(ring::applyMandatoryDirectives(frobbits::workboard::agentIntelligenceCharge(nova) +
                                                                "\n" + frobbit::frobbitSystemHeader())) +
                          "\t" + logged(frobbits::drills::drillPrompt(*drill)));
  const auto ledger = world_.read(".frobbits-evaluation/academy-attempts.tsv");
  // The match stops inside the attempt's id, because the rest of it is not fixed by the test.
  EXPECT_NE(ledger.find("\nnova\tfrobbit-foundation\tstage-1\tpassed\t1\tacademy-nova-frobbit-foundation-"),
            std::string::npos)
      << ledger;
  EXPECT_EQ(world_.run("frobbits", {"academy-exam", "nova", "frobbit-builder"}).out,
            "academy-exam: prerequisites or rank not met for frobbit-builder\n");
  // Still one call in total, so the builder exam was refused before any job was sent.
  EXPECT_EQ(world_.callsOf("pallex").size(), 1u);
}

}  // namespace
}  // namespace corvane::e2e
