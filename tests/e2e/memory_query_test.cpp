// `memory-query` and `memory-pack` under corvane-agent: repository excerpts through the resolver
// and Veyrin stand-ins, and repair memories written by `frobbits memory-write-repair`.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Runs memory-query and memory-pack over a small project whose files and repair ledger both match
// the objective. The query lists repository excerpts first and then repair summaries, while the
// pack puts the repair summaries first and cuts the whole list. The repair memories must be
// written before the second query, and all runs share the working folder that holds the
// configuration.
TEST(MemoryQueryCommand, RepositoryAndRepairCandidates) {
  World world;
  const fs::path cwd = world.root() / "proj/a/b";
  world.write("proj/a/b/frobbit.config", "runtime=" + (world.standins() / "resolver").string() + "\nauthority=" +
                                             (world.standinWorld() / "programs.map").string() +
                                             "\nconsumer=corvane-agent\n");
  world.mapProgram("veyrin", world.standins() / "veyrin");
  world.write("proj/src/A.hs", "module A where\n-- operational\n-- institution\n");
  world.write("proj/src/B.hs", "module B where\n-- operational institution\n");
  world.write("proj/docs/c.txt", "institution\n");

  const auto empty = world.run("corvane-agent", {"memory-query", "nothing-matches-this", "--max", "3"}, cwd);
  EXPECT_TRUE(empty.out.starts_with("memory-query: ok\ncandidate-count: 0\nMEMORY-QUERY:\n")) << empty.out;
  EXPECT_TRUE(empty.out.ends_with("CANDIDATES:\n\n\n")) << empty.out;

  // The two change texts differ, so they give two records; a repeated identical write would leave
  // the ledger as it was.
  for (const char* change : {"first institution fix", "second institution fix"})
    ASSERT_EQ(world.run("frobbits", {"memory-write-repair", "scope", "compile-confirmed", "ev.txt", "context", change}, cwd)
                  .out,
              "memory-write-repair: ok\n");

  // The maximum bounds the repository candidates, not the total: 3 excerpts plus 2 repair
  // summaries give the count of 5.
  const auto r = world.run("corvane-agent", {"memory-query", "operational", "institution", "--max", "3"}, cwd);
  EXPECT_EQ(r.status, 0);
  ASSERT_TRUE(r.out.starts_with("memory-query: ok\ncandidate-count: 5\nMEMORY-QUERY:\nOBJECTIVE: operational institution\n"))
      << r.out;
  EXPECT_NE(r.out.find("MAX-CANDIDATES: 3\n\n\nCANDIDATES:\n\nCANDIDATE:\n"), std::string::npos) << r.out;
  std::vector<std::size_t> at;
  // Stepping p one past each hit keeps find from returning the same position again.
  for (std::size_t p = 0; (p = r.out.find("SOURCE-CLASS: ", p)) != std::string::npos; ++p) at.push_back(p);
  ASSERT_EQ(at.size(), 5u);
  // The compared lengths cover label and class name: 14 + 16 = 30 here, and 14 + 19 = 33 for
  // SourceRepairSummary.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.out.compare(at[i], 30, "SOURCE-CLASS: SourceRepository"), 0) << i;
  for (int i = 3; i < 5; ++i) EXPECT_EQ(r.out.compare(at[i], 33, "SOURCE-CLASS: SourceRepairSummary"), 0) << i;

  // Here the maximum bounds the pack itself: both repair summaries take the first places, which
  // leaves room for one of the three excerpts.
  const auto pack = world.run("corvane-agent", {"memory-pack", "operational", "institution", "--max", "3"}, cwd);
  ASSERT_TRUE(pack.out.starts_with("memory-pack: ok\nMEMORY-PACK:\nPROVENANCE-FREE: False\n\nMEMORY-ITEM:\n")) << pack.out;
  at.clear();
  for (std::size_t p = 0; (p = pack.out.find("SOURCE-CLASS: ", p)) != std::string::npos; ++p) at.push_back(p);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_EQ(pack.out.compare(at[0], 33, "SOURCE-CLASS: SourceRepairSummary"), 0);
  EXPECT_EQ(pack.out.compare(at[1], 33, "SOURCE-CLASS: SourceRepairSummary"), 0);
  EXPECT_EQ(pack.out.compare(at[2], 30, "SOURCE-CLASS: SourceRepository"), 0);

  EXPECT_EQ(world.run("frobbits", {"cog-memory-query"}, cwd).out,
            "memory-query expects: <objective> [--symbol NAME]... [--module NAME]... [--max N]\n");
}

}  // namespace
}  // namespace corvane::e2e
