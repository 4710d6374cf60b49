// The repair write-back answer that the compile loop waits for: `frobbits memory-write-repair`.
#include <gtest/gtest.h>

#include <regex>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Checks that frobbits memory-write-repair appends one well-formed row to the repair ledger, and
// that a repeat or a refusal changes nothing on disk. The reply alone cannot tell a new record
// from a repeated one, so the ledger text is compared as well.
TEST(MemoryWriteRepair, FrobbitsRecordsOnce) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  const std::vector<std::string> args = {"memory-write-repair", "E", "compile-confirmed", "ev-1", "ctx line", "change"};
  const auto first = world.run("frobbits", args);
  EXPECT_EQ(first.out, "memory-write-repair: ok\n");
  EXPECT_EQ(first.status, 0);
  const std::string ledger = world.read(".frobbits-evaluation/memory/repair-summaries.tsv");
  // regex_match has to cover the whole text, so a second row would fail. Both hashes are signed
  // decimals, hence the optional minus.
  const std::regex shape(
      "stamp\terror-class\toutcome\tevidence-ref\tcontext-hash\tchange-hash\tcontext\tchange\n"
      "\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z\tE\tcompile-confirmed\tev-1\t-?\\d+\t-?\\d+\tctx line\tchange\n");
  EXPECT_TRUE(std::regex_match(ledger, shape)) << ledger;
  // The repeat also answers ok, but the ledger stays identical down to its stamp.
  EXPECT_EQ(world.run("frobbits", args).out, "memory-write-repair: ok\n");
  EXPECT_EQ(world.read(".frobbits-evaluation/memory/repair-summaries.tsv"), ledger);
}

TEST(MemoryWriteRepair, RefusalsWriteNothing) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  EXPECT_EQ(world.run("frobbits", {"memory-write-repair", "E", "compile-confirmed", "ev-1", "ctx"}).out,
            "memory-write-repair expects: <error-class> <outcome> <evidence-ref> <context> <change>\n");
  // The outcome is compared with case: Compile-Confirmed is refused although compile-confirmed is
  // accepted.
  EXPECT_EQ(world.run("frobbits", {"memory-write-repair", "E", "Compile-Confirmed", "ev-1", "c", "d"}).out,
            "memory-write-repair failed: trusted repair memory requires compile-confirmed outcome\n");
  // Neither refusal may even create the evaluation folder.
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation"));
  // Only the worker program answers it; the agent's own dispatcher does not forward it.
  const auto agent = world.run("corvane-agent", {"memory-write-repair", "E", "compile-confirmed", "ev-1", "c", "d"});
  EXPECT_EQ(agent.out.rfind("unknown corvane-agent option: memory-write-repair ", 0), 0u) << agent.out;
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation"));
}

}  // namespace
}  // namespace corvane::e2e
