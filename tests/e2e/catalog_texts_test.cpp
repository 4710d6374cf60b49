// The catalogue's fixed texts as both programs print them.
#include <gtest/gtest.h>

#include <algorithm>

#include "frobbits/catalog/render.hpp"
#include "frobbits/docs/benchmarks.hpp"
#include "frobbits/seeds/render.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Runs one word at a time through both programs and holds the output against the library's own
// render functions, or against a pinned start, end and line count where a layout matters. The
// agent's output also serves as the expected value for the router's, so a text cannot drift
// between the two. Extra words after a command are passed on purpose, since they must not change
// the answer.
TEST(CatalogTexts, BountyListIsTheSameOnBothProgramsWhateverFollows) {
  World world;
  const auto agent = world.run("corvane-agent", {"vadire-bounties"});
  EXPECT_EQ(agent.status, 0);
  EXPECT_EQ(agent.out, frobbits::catalog::vadireBountiesText() + "\n");
  // The leading line feed ties the first bounty to the start of a line, and the closing blank line
  // fails the test if a further bounty follows the third.
  EXPECT_NE(agent.out.find("\n  bounty-yaml-parser-001: write a simple YAML parser turns<=25 winner=120 runner-up=40\n"
                           "  bounty-toml-reader-001: write a minimal TOML table reader turns<=20 winner=100 "
                           "runner-up=30\n"
                           "  bounty-json-lines-001: write a JSON lines validator turns<=18 winner=90 runner-up=25\n\n"),
            std::string::npos)
      << agent.out;
  const auto router = world.run("frobbits", {"vadire-bounties", "a", "b"});
  EXPECT_EQ(router.status, 0);
  EXPECT_EQ(router.out, agent.out);
}

// Counts line feeds, so a blank line counts as one and a last line without a line feed is not
// counted.
std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(CatalogTexts, SeedTextsAreRouterWordsOnly) {
  World world;
  const auto test = world.run("frobbits", {"seed-test", "a", "b"});
  EXPECT_EQ(test.status, 0);
  EXPECT_EQ(test.out, frobbits::seeds::seedTestText() + "\n");
  EXPECT_EQ(lineCount(test.out), 8u);
  // rfind with position 0 matches at the start only, so a result of 0 means the output begins with
  // this text.
  EXPECT_EQ(world.run("corvane-agent", {"seed-test"}).out.rfind("unknown corvane-agent option: seed-test []", 0), 0u);

  const auto level1 = world.run("frobbits", {"seed-level-1"});
  // The heading, twenty numbered questions and the closing blank line make 22.
  EXPECT_EQ(lineCount(level1.out), 22u);
  EXPECT_EQ(level1.out.rfind("seed-level-1:\n  1. [arithmetic] What is 2 + 2?\n", 0), 0u);
  EXPECT_TRUE(level1.out.ends_with("  20. [judgment] Should a frobbit accept a job it cannot afford to run?\n\n"));
  // Typed at the prompt, the word must give the whole one-shot output; it is searched for because
  // the session prints more around it.
  const auto prompt = world.run("frobbits", {}, {}, "seed-level-1 x\nquit\n");
  EXPECT_NE(prompt.out.find(level1.out), std::string::npos) << prompt.out;

  const auto level2 = world.run("frobbits", {"seed-level-2", "x"});
  EXPECT_EQ(level2.out, frobbits::seeds::seedLevel2Text() + "\n");
  EXPECT_EQ(lineCount(level2.out), 12u);
}

TEST(CatalogTexts, ChallengeTextsOnBothPrograms) {
  World world;
  const auto agent = world.run("corvane-agent", {"coding-challenges"});
  EXPECT_EQ(agent.status, 0);
  EXPECT_EQ(agent.out, world.run("frobbits", {"coding-challenges", "x"}).out);
  EXPECT_EQ(agent.out.rfind("coding-challenges:\n  code-hs-001 [coding]: type-directed list repair\n"
                            "    stable-seed: seed:code-hs-001:v1\n",
                            0),
            0u);
  EXPECT_TRUE(agent.out.ends_with("\n\n\n"));
  // 137 line feeds: the heading, fifteen blocks of nine lines, and one at the end.
  EXPECT_EQ(lineCount(agent.out), 1u + 15 * 9 + 1);
  EXPECT_EQ(world.run("corvane-agent", {"compiler-challenges", "x"}).out,
            frobbits::docs::compilerChallengesText() + "\n");

  // These counts leave out the line feed the program adds, so compiler-challenges is 1 + 27 = 28
  // here and 29 in the output.
  const std::pair<std::string, std::size_t> words[] = {
      {"benchmarks", 9}, {"challenge-rubric", 10}, {"challenges", 25},
      {"compiler-challenges", 1 + 3 * 9}, {"retrieval-challenges", 4 + 3 * 9},
  };
  for (const auto& [word, count] : words) {
    const auto r = world.run("frobbits", {word, "extra"});
    EXPECT_EQ(r.status, 0) << word;
    EXPECT_EQ(r.out.rfind(word + ":\n", 0), 0u) << r.out;
    EXPECT_EQ(lineCount(r.out), count + 1) << word;
  }
  EXPECT_NE(world.run("frobbits", {"challenges"}).out.find(
                "\n  code-hs-001 [coding] type-directed list repair band=2 budget=8 max-score=100\n"),
            std::string::npos);
  EXPECT_NE(world.run("frobbits", {"benchmarks"}).out.find(
                "\n  compiler-corrections: simple and staged compiler-error repair tasks\n"),
            std::string::npos);
}

}  // namespace
}  // namespace corvane::e2e
