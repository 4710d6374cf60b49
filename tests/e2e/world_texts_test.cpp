// The world texts on both programs: the constant texts need no configuration, `vadire` lists
// every persisted agent's rank and seeds the roster on a fresh root.
#include <gtest/gtest.h>

#include "corvane/core/text.hpp"
#include "frobbits/docs/meta.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Compares what the programs print with the text functions linked into the test, first on a world
// with no configuration and then on a configured one. The constant texts must work without
// configuration and leave no store behind, whereas the agent listing needs configuration and
// creates its store on first use.
TEST(WorldTexts, ConstantTextsWithoutConfiguration) {
  World world;
  struct Case {
    std::string word;
    std::string text;
    std::size_t lines;
    // Set for words that corvane-agent must answer with the same text; frobbits is checked for
    // each row.
    bool onAgent;
  };
  const Case cases[] = {
      {"economy", frobbits::docs::economyText(), 6, true},
      {"wallet", frobbits::docs::walletText(), 6, false},
      {"environment", frobbits::docs::environmentText(), 6, false},
      {"terminal", frobbits::docs::terminalText(), 5, false},
      {"compute", frobbits::docs::computeText(), 5, false},
      {"morphisms", frobbits::docs::morphismsText(), 9, false},
      {"arenas", frobbits::docs::arenasText(), 6, false},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.text.starts_with(c.word + ":\n")) << c.text;
    EXPECT_EQ(lineFeedLines(c.text).size(), c.lines) << c.word;
    // The program adds one newline of its own, so a blank line follows if the text already ends in
    // one.
    EXPECT_EQ(world.run("frobbits", {c.word}).out, c.text + "\n") << c.word;
    if (c.onAgent) {
      EXPECT_EQ(world.run("corvane-agent", {c.word}).out, c.text + "\n") << c.word;
    }
  }
  EXPECT_NE(world.run("corvane-agent", {"wallet"}).out, frobbits::docs::walletText() + "\n");
  const auto morphisms = lineFeedLines(frobbits::docs::morphismsText());
  EXPECT_TRUE(morphisms[5].starts_with("  context-pack: ")) << morphisms[5];
  EXPECT_TRUE(lineFeedLines(frobbits::docs::arenasText()).back().starts_with("  chess: "));
  // Must precede any command that may create the store; up to here only constant texts were asked
  // for.
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation"));

  const auto vadire = world.run("corvane-agent", {"vadire"});
  EXPECT_TRUE(vadire.out.starts_with("agent-progression: unavailable\nerror: ")) << vadire.out;
}

TEST(WorldTexts, VadireListsEveryAgentInStoreOrder) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  const auto run = world.run("corvane-agent", {"vadire"});
  EXPECT_TRUE(run.out.starts_with("agent-progression:\n  statuses: pre-frobbit, frobbit, and vadire;")) << run.out;
  // Matching the tail as one string fixes the order of the agents as well as each rank.
  EXPECT_TRUE(run.out.ends_with("  current status:\n  wrench: frobbit\n  patchbit: frobbit\n  ledger: vadire\n"
                                "  quartz: vadire\n  solder: vadire\n  arbiter: vadire\n\n"))
      << run.out;
  EXPECT_TRUE(world.pathExists(".frobbits-evaluation/agents.tsv"));
  // The first run created the roster and this one finds it in place, so equal output shows that
  // seeding does not alter the listing.
  EXPECT_EQ(world.run("frobbits", {"vadire"}).out, run.out);
}

}  // namespace
}  // namespace corvane::e2e
