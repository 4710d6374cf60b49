// Realizing assigned jobs by kind through the agent's words: an assessment job judged by the
// assessor, a bounty job without a closed-loop target, and a compiler job its operator may not
// run yet.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

class Realization : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
  }
  std::string board() const { return world_.read(".frobbits-evaluation/workboard.tsv"); }
  World world_;
};

TEST_F(Realization, AnAssessmentJobIsJudgedAndStaysAssigned) {
  ASSERT_TRUE(world_.run("corvane-agent", {"assign", "arbiter", "assessment-impl-quality-001"}).out.starts_with(
      "workboard-assign: ok\n"));
  // Realize takes no operator argument; it reports the one the assign above put on the job, here
  // arbiter.
  const std::string out = world_.run("corvane-agent", {"realize", "assessment-impl-quality-001"}).out;
  EXPECT_TRUE(out.starts_with("workboard-realize: ok\njob-id: assessment-impl-quality-001\nkind: pacing-assessment\n"
                              "provider: criterion via quarn quality-rubric/1\noperator: arbiter (vadire)\n"
                              "assessor-role: vadire\nsubject-drill: drill-hs-101\n"
                              "workboard-job: assessment-impl-quality-001\nassess-drill: ok\n"))
      << out;
  // The leading line feed and the closing tabs pin the whole id and status columns. The job stays
  // assigned: realizing it records a judgement but does not complete it.
  EXPECT_NE(board().find("\nassessment-impl-quality-001\tassigned\t"), std::string::npos);
  EXPECT_NE(world_.read(".frobbits-evaluation/operator-assessments.log").find("subject-id: drill-hs-101\n"),
            std::string::npos);
}

// No assign precedes this one: the turn itself arrives at the job and its operator.
TEST_F(Realization, TheTurnRealizesItsAssessmentJob) {
  const std::string out = world_.run("corvane-agent", {"turn"}).out;
  EXPECT_TRUE(out.starts_with("FROBBITS_TURN_V1\njob-id: assessment-agent-fit-001\noperator: arbiter\n")) << out;
  // Head and provider block are matched separately, so whatever the turn prints between them is
  // left open.
  EXPECT_NE(out.find("provider: criterion via quarn quality-rubric/1\noperator: arbiter (vadire)\nassessor-role: vadire\n"
                     "subject-drill: drill-hs-101\nworkboard-job: assessment-agent-fit-001\nassess-drill: ok\n"),
            std::string::npos)
      << out;
}

TEST_F(Realization, ABountyJobNeedsAClosedLoopTarget) {
  ASSERT_TRUE(world_.run("corvane-agent", {"assign", "ledger", "bounty-yaml-parser-001"}).out.starts_with(
      "workboard-assign: ok\n"));
  // The manifest names a config and a repo but sets format-only, which does not count as a
  // closed-loop target. Realize still answers ok and puts the refusal in its body.
  world_.write(".frobbits-evaluation/manifest.txt", "compile-veyrin-config: v\ncompile-repo: r\ncompile-mode: format-only\n");
  const std::string out = world_.run("corvane-agent", {"realize", "bounty-yaml-parser-001"}).out;
  EXPECT_EQ(out, "workboard-realize: ok\njob-id: bounty-yaml-parser-001\nkind: pacing-coding\n"
                 "provider: frobbits/accelerate + frobbit/pallex/veyrin\noperator: ledger (vadire)\n"
                 "bounty-id: bounty-yaml-parser-001\nworkboard-job: bounty-yaml-parser-001\n"
                 "bounty implementation needs a closed-loop compile target in manifest.txt\n\n\n");
}

TEST_F(Realization, ACompilerJobOfAnUnqualifiedOperatorIsBlocked) {
  ASSERT_TRUE(world_.run("corvane-agent", {"assign", "wrench", "drill-compile-stage-001"}).out.starts_with(
      "workboard-assign: ok\n"));
  // Counted after the assign, so that calls made by the assign cannot hide one made by realize.
  const std::size_t before = world_.calls().size();
  const std::string out = world_.run("corvane-agent", {"realize", "drill-compile-stage-001"}).out;
  EXPECT_TRUE(out.starts_with("workboard-realize: ok\njob-id: drill-compile-stage-001\nkind: pacing-compiler\n"
                              "realization: blocked\noperator: wrench (frobbit)\nworkboard-job: drill-compile-stage-001\n"
                              "qualification: veyrin-closed-loop-foundation required\nreason: "))
      << out;
  // An equal count shows that the block comes before any logged program is called.
  EXPECT_EQ(world_.calls().size(), before);
  EXPECT_NE(board().find("\ndrill-compile-stage-001\tassigned\t"), std::string::npos);
}

}  // namespace
}  // namespace corvane::e2e
