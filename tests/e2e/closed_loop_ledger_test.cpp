// `academy-closed-loop-ledger` end to end: words after it are ignored, no ledger reads as an
// empty one and is not created, and a world without configuration gets the unavailable text.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

TEST(ClosedLoopLedgerCommand, ListsRowsAndCreatesNothing) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  const auto empty = world.run("corvane-agent", {"academy-closed-loop-ledger", "extra"});
  EXPECT_EQ(empty.out, "academy closed-loop ledger:\n\n");
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation/academy-closed-loop-attempts.tsv"));

  world.write(".frobbits-evaluation/academy-closed-loop-attempts.tsv",
              "operator\texam\tstatus\tdrill\trepairs\tattempts\theader\tevidence\thash\tstamp\n"
              "wrench\tveyrin-closed-loop-foundation\tpassed\tdrill-hs-102\t1\t2\tTriage\tev-transcript.txt\t9-1\t"
              "2026-01-01T00:00:00Z\nnot a row\n"
              "ann\tx\tfailed\tdrill-hs-101\t- 3\t 4\tPatchFirst\te2\th\t\n");
  EXPECT_EQ(world.run("frobbits", {"academy-closed-loop-ledger"}).out,
            "academy closed-loop ledger:\n"
            "  wrench exam=veyrin-closed-loop-foundation drill=drill-hs-102 status=passed repairs=1 attempts=2 "
            "header=Triage evidence=ev-transcript.txt\n"
            "  ann exam=x drill=drill-hs-101 status=failed repairs=-3 attempts=4 header=PatchFirst evidence=e2\n\n");

  World bare;
  const auto missing = bare.run("corvane-agent", {"academy-closed-loop-ledger"});
  EXPECT_EQ(missing.out,
            "academy closed-loop ledger unavailable\nerror: frobbit.config not found near executable or working "
            "directory\n");
  EXPECT_TRUE(missing.written.empty());
}

}  // namespace
}  // namespace corvane::e2e
