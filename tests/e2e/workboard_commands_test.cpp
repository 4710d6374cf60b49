// The workboard commands of the agent's own words, end to end: assignment, the turn and the
// realize commands on a fresh world.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Takes one fresh world through assign, auto-assign, turn, realize and dispatch. Each command is a
// separate program run, so what one did reaches the next through the files in the world, and the
// steps cannot be reordered: each expected status and selection builds on the jobs assigned or
// failed before it.
TEST(WorkboardCommands, AssignAutoAssignTurnAndRealize) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  EXPECT_EQ(world.run("corvane-agent", {"assign", "wrench", "gan-compile-001"}).out,
            "workboard-assign: ok\noperator: wrench\njob-id: gan-compile-001\n"
            "next: frobbits workboard-realize gan-compile-001\n\n");
  EXPECT_NE(world.read(".frobbits-evaluation/workboard.tsv")
                .find("gan-compile-001\tassigned\t"),
            std::string::npos);
  // The refusal names the holder, and wrench keeps the job.
  EXPECT_EQ(world.run("corvane-agent", {"assign", "quartz", "gan-compile-001"}).out,
            "workboard-assign: job not open: gan-compile-001 status=assigned operator=wrench\n");
  // wrench is chosen although it already holds gan-compile-001, so an assigned job does not rule
  // an operator out.
  EXPECT_EQ(world.run("frobbits", {"workboard-auto-assign", "gan-compile-002"}).out,
            "workboard-auto-assign: ok\njob-id: gan-compile-002\noperator: wrench\nrequired-rank: frobbit\n"
            "matched-status: frobbit\nworkboard-assign: ok\noperator: wrench\njob-id: gan-compile-002\n"
            "next: frobbits workboard-realize gan-compile-002\n\n\n");

  const auto turn = world.run("corvane-agent", {"turn"});
  EXPECT_TRUE(turn.out.starts_with("FROBBITS_TURN_V1\njob-id: assessment-agent-fit-001\noperator: arbiter\n"
                                   "match-score: 73\nverdict: TurnRealized\nreport:\nworkboard-turn: ok\n"
                                   "agent-status: Vadire\n"))
      << turn.out;

  EXPECT_EQ(world.run("corvane-agent", {"realize", "gan-compile-003"}).out,
            "workboard-realize: job not assigned: gan-compile-003 status=open\n");
  // The outer line says ok because the realize command ran; the failure shows in the nested
  // dispatch report and in the stored row.
  const auto realized = world.run("corvane-agent", {"realize", "gan-compile-001"});
  // A production job is realized through the batch dispatch; with no Quarn to reach it fails.
  EXPECT_TRUE(realized.out.starts_with("workboard-realize: ok\njob-id: gan-compile-001\nkind: production\n"
                                       "workboard-dispatch: failed\nrequested-jobs: 1\nselected-jobs: gan-compile-001\n"))
      << realized.out;
  EXPECT_NE(world.read(".frobbits-evaluation/workboard.tsv").find("gan-compile-001\tfailed\t"), std::string::npos);
  // Five are asked for and two are found. gan-compile-001 is now failed and no longer selected,
  // while the job taken by the turn still is.
  const auto batch = world.run("corvane-agent", {"dispatch", "5"});
  EXPECT_TRUE(batch.out.starts_with("workboard-realize-batch: ok\nrequested: 5\n"
                                    "selected: gan-compile-002, assessment-agent-fit-001\n"))
      << batch.out;
}

// The count is checked before the workboard is set up, so a bad one leaves no evaluation directory
// behind.
TEST(WorkboardCommands, RefusedCountCreatesNothing) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  EXPECT_EQ(world.run("corvane-agent", {"dispatch", "abc"}).out,
            "workboard-realize-batch expects a positive integer job count\n");
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation"));
}

}  // namespace
}  // namespace corvane::e2e
