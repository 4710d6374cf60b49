// The compile loop's write-back of a confirmed repair, answered by the project's own frobbits
// program rather than a scripted stand-in: the row lands in the repair memory.
#include <gtest/gtest.h>

#include <algorithm>

#include "frobbit/compile_loop.hpp"
#include "harness.hpp"
#include "loop_world.hpp"

namespace corvane::e2e {
namespace {

TEST_F(LoopWorld, TheFrobbitsProgramRecordsTheConfirmedRepair) {
  // The resolver takes the first entry of a name, so the map is written anew with the real program.
  world_.write("standin-world/programs.map", "veyrin=" + veyrin() + "\npallex=" + (world_.standins() / "pallex").string() +
                                                 "\nfrobbits=" + (world_.bin() / "frobbits").string() + "\n");
  world_.queueReply("pallex", pallexReply(fixtureText("proposals/hs-unified-diff-patch.json")));
  const auto report = frobbit::runFrobbitLoop(config(3));
  EXPECT_TRUE(report.grSucceeded) << report.grTranscript;
  EXPECT_TRUE(report.grTranscript.ends_with("veyrin-effect:\nbuild: clean\nmemory-writeback: compile-confirmed\n\n"))
      << report.grTranscript;

  const std::string ledger = world_.read(".frobbits-evaluation/memory/repair-summaries.tsv");
  ASSERT_TRUE(ledger.starts_with("stamp\terror-class\toutcome\tevidence-ref\tcontext-hash\tchange-hash\tcontext\tchange\n"))
      << ledger;
  const std::string row = ledger.substr(ledger.find('\n') + 1);
  EXPECT_EQ(std::count(row.begin(), row.end(), '\n'), 1) << ledger;
  EXPECT_NE(row.find("\tsrc/Greeting.hs:7:14: error:\tcompile-confirmed\tfrobbit-loop-attempt-1\t"), std::string::npos)
      << row;
}

}  // namespace
}  // namespace corvane::e2e
