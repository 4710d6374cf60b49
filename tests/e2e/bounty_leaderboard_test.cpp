// `bounty-leaderboard` end to end: the heading alone without a ledger, every row ranked with
// one, and the unavailable answer without configuration.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// The heading ends its own line. The further line feed in the expectations below is the one that
// ends the whole output.
const std::string kHeading =
    "bounty-leaderboard:\nranking: compile-clean completions are settled once as winner, runner-up, then accepted; "
    "planning records earn nothing.\n";

TEST(BountyLeaderboard, HeadingRowsAndNoConfiguration) {
  World bare;
  EXPECT_EQ(bare.run("corvane-agent", {"bounty-leaderboard"}).out,
            "bounty-leaderboard: unavailable\nerror: frobbit.config not found near executable or working directory\n");

  World world;
  world.writeConfig({{"runtime", "resolver"}});
  const auto empty = world.run("corvane-agent", {"bounty-leaderboard"});
  EXPECT_EQ(empty.out, kHeading + "\n");
  // Asking for the board without a ledger must not create one.
  EXPECT_TRUE(empty.written.empty());
  // The rows are out of rank order, and the first ends in CR LF. The b0 row has eight columns
  // instead of ten: it lacks reward and placement.
  world.write(".frobbits-evaluation/bounty-attempts.tsv",
              "bounty-id\toperator\tstatus\tworker-turns\twallet-spend\treward\tplacement\tevidence-ref\ttranscript-hash\t"
              "stamp\n"
              "b1\tquartz\tplanned\t0\t0\t0\tnone\tplan-ev\th\t2026-01-02T00:00:00Z\r\n"
              "b1\tledger\tcompleted\t4\t8\t0\taccepted\tev-3\th\t2026-01-03T00:00:00Z\n"
              "b1\tsolder\tcompleted\t5\t8\t120\twinner\tev-1\th\t2026-01-01T00:00:00Z\n"
              "b0\tarbiter\tdone\t2\t1\tlegacy-ev\th\t2025-06-01T00:00:00Z\n");
  // Within b1 the order is winner, accepted, none, which is neither file order nor date order, and
  // b0 comes last. The carriage return is gone from the stamp. The short row is read by its own
  // column layout and shown with placement=legacy and reward=0. The extra argument changes
  // nothing.
  EXPECT_EQ(world.run("frobbits", {"bounty-leaderboard", "ignored"}).out,
            kHeading +
                "  b1 operator=solder status=completed placement=winner reward=120 worker-turns=5 spend=8 evidence=ev-1 "
                "at=2026-01-01T00:00:00Z\n"
                "  b1 operator=ledger status=completed placement=accepted reward=0 worker-turns=4 spend=8 evidence=ev-3 "
                "at=2026-01-03T00:00:00Z\n"
                "  b1 operator=quartz status=planned placement=none reward=0 worker-turns=0 spend=0 evidence=plan-ev "
                "at=2026-01-02T00:00:00Z\n"
                "  b0 operator=arbiter status=done placement=legacy reward=0 worker-turns=2 spend=1 evidence=legacy-ev "
                "at=2025-06-01T00:00:00Z\n\n");
}

}  // namespace
}  // namespace corvane::e2e
