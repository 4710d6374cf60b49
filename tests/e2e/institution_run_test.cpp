// The institution through the programs: a start, one turn through the four lanes with the
// stand-ins, and the status afterwards.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Walks the institution through its life: refused before the start, started, four cycles, status,
// stop. Each command is a separate process, so whatever one leaves for the next has to pass
// through the files below .frobbits-evaluation.
TEST(InstitutionRun, OneTurnThroughTheLanesChargesTheProductionBatch) {
  World world;
  world.writeConfig({{"runtime", (world.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
  world.mapProgram("quarn", (world.standins() / "quarn").string());
  world.mapProgram("pallex", (world.standins() / "pallex").string());
  // Fixes the clock of the programs, so the timestamps below can be compared as literal text.
  world.setEnv("CORVANE_FIXED_TIME", "2025-03-07T14:15:00Z");
  // Has to run before institution-start, as it checks the answer when no state exists yet.
  EXPECT_EQ(world.run("frobbits", {"institution-step"}).out,
            "institution-step: not started; run institution-start <provider-calls>\n");
  const auto start = world.run("corvane-agent", {"institution-start", "12"});
  ASSERT_TRUE(start.out.starts_with("institution-start: ok\nstatus: active\nnext-lane: development\ncycles: 0\n"
                                    "last-action: started\nupdated: 2025-03-07T14:15:00Z\n\nevolution-session: ok\n"))
      << start.out;
  // Four cycles are one for each lane, which is why the next lane is development again afterwards.
  const auto run = world.run("corvane-agent", {"institution-run", "4"});
  ASSERT_TRUE(run.out.starts_with("institution-run: completed 4 persisted cycles\ninstitution-step: ok\nlane: development\n"
                                  "institution-development: idle; no active delegated development workflow\n"))
      << run.out;
  // These searches prove that the lanes ran, not in which order.
  for (const char* lane : {"lane: academy\n", "lane: production\nevolution-step: ok\n", "lane: scrapheap\n"})
    EXPECT_NE(run.out.find(lane), std::string::npos) << lane << run.out;
  EXPECT_NE(run.out.find("next-lane: development\ncycles: 4\nlast-action: scrapheap\n"), std::string::npos) << run.out;
  // The cursor is stored as 4 and not wrapped to 0, while the reports name development as the next
  // lane.
  EXPECT_EQ(world.read(".frobbits-evaluation/institution-state.tsv"),
            "status\tcursor\tcycles\tlast-action\tupdated\nactive\t4\t4\tscrapheap\t2025-03-07T14:15:00Z\n");
  const auto session = world.read(".frobbits-evaluation/evolution-session.tsv");
  // The 12 is the number of provider calls given to institution-start.
  EXPECT_NE(session.find("\tactive\t12\t"), std::string::npos) << session;
  EXPECT_NE(session.find("\t1\t20250307T141500Z\n"), std::string::npos) << session;  // one settled batch
  EXPECT_NE(world.read(".frobbits-evaluation/evolution-events.log").find("\tsettle\t"), std::string::npos);

  const auto status = world.run("frobbits", {"institution-status"});
  EXPECT_TRUE(status.out.starts_with("institution-status: ok\nstatus: active\nnext-lane: development\ncycles: 4\n"))
      << status.out;
  EXPECT_NE(status.out.find("\nactive-development-workflows: 0\nevolution-session:\nsession-id: "), std::string::npos)
      << status.out;
  // Comes last because it changes the status that the checks above expect to be active.
  EXPECT_TRUE(world.run("frobbits", {"institution-stop"}).out.starts_with("institution-stop: ok\nstatus: stopped\n"));
}

}  // namespace
}  // namespace corvane::e2e
