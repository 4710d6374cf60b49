// `firms`, `firms-leaderboard`, `evolution-start` and `evolution-close` through both programs.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Without a configuration the command still answers, but with the error in place of profiles. With
// one, the leaderboard itself seeds a fresh root, with no set-up command run first.
TEST(FirmsCommands, LeaderboardOnAFreshRootAndWithoutConfiguration) {
  World world;
  const auto bare = world.run("frobbits", {"firms-leaderboard"});
  EXPECT_EQ(bare.out,
            "firms-leaderboard: profiles unavailable\nerror: frobbit.config not found near executable or working "
            "directory\n");
  world.writeConfig({{"runtime", "resolver"}});
  const auto board = world.run("corvane-agent", {"firms-leaderboard"});
  EXPECT_EQ(board.out,
            "firms-leaderboard:\n"
            "  ledger-and-sons score=0 revenue=0 spend=0 manager=ledger\n"
            "  arbiter-review-house score=0 revenue=0 spend=0 manager=arbiter\n"
            "  accelerate-lab score=0 revenue=0 spend=0 manager=quartz\n\n");
  EXPECT_TRUE(world.pathExists(".frobbits-evaluation/agents.tsv"));
  EXPECT_TRUE(world.pathExists(".frobbits-evaluation/workflows.tsv"));
  EXPECT_TRUE(world.pathExists(".frobbits-evaluation/workflow-stages.tsv"));
  // Showing the board seeds agents, workflows and stages but starts no file of attempts, in line
  // with the zero scores above.
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation/bounty-attempts.tsv"));
  const auto firms = world.run("frobbits", {"firms"});
  EXPECT_NE(firms.out.find("    members: [\"patchbit\",\"wrench\"]\n"), std::string::npos) << firms.out;
}

// Starts a session through one program and closes it through the other, so the session has to be
// found again from what is stored.
TEST(EvolutionCommands, StartAndCloseAtAFixedTime) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  // The session id, the updated line and the log all derive from this time, which is what lets
  // them be compared as whole strings.
  world.setEnv("CORVANE_FIXED_TIME", "2025-03-07T14:15:00Z");
  EXPECT_EQ(world.run("corvane-agent", {"evolution-start", "40"}).out,
            "evolution-start: ok\nsession-id: 20250307T141500Z\nstatus: active\nallocated-provider-calls: 40\n"
            "used-provider-calls: 0\nremaining-provider-calls: 40\njobs: 0\nbatches: 0\nupdated: 20250307T141500Z\n\n");
  EXPECT_EQ(world.read(".frobbits-evaluation/evolution-events.log"),
            "20250307T141500Z\t20250307T141500Z\tstart\t40\t0\t40\n");
  // Zero is the edge of the accepted range. The refusal arrives while the session of 40 is open,
  // and the close after it must still succeed.
  EXPECT_EQ(world.run("frobbits", {"evolution-start", "0"}).out,
            "evolution-start expects a positive Mirelant provider-call allocation\n");
  EXPECT_TRUE(world.run("frobbits", {"evolution-close"}).out.starts_with("evolution-close: ok\n"));
}

}  // namespace
}  // namespace corvane::e2e
