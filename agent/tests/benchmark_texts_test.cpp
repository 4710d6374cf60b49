/*
 * Pins the text of the benchmark and challenge catalogues, first through the renderers with a
 * made-up challenge, then through the finished texts. Counting lines catches added or lost
 * entries, and a few lines picked by index catch wrong order or layout. A detail entry takes eight
 * lines and an empty one, a summary a single line, and the indexes and counts follow from that.
 * Adding a challenge therefore changes several numbers here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "frobbits/docs/benchmarks.hpp"
#include "frobbits/text.hpp"

namespace frobbits {
namespace {

using namespace docs;

// Counts line breaks, so a last line without one would not be included.
std::size_t lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// Evidence and scoring stay empty so that the detail shows its "none" for both. The quotes in the
// prompt show that it is printed without escaping.
Challenge sample() {
  Challenge c;
  c.challengeId = "code-hs-001";
  c.challengeTrack = "coding";
  c.challengeTitle = "type-directed list repair";
  c.challengeStableSeed = "seed:code-hs-001:v1";
  c.challengeBudget = 8;
  c.challengeMaxScore = 100;
  c.challengeDifficultyBand = 2;
  c.challengePrompt = "p \"q\"";
  return c;
}

TEST(BenchmarkTexts, SummaryAndDetailOrderTheirNumbersDifferently) {
  Challenge c = sample();
  EXPECT_EQ(renderChallengeSummary(c), "  code-hs-001 [coding] type-directed list repair band=2 budget=8 max-score=100");
  EXPECT_EQ(renderChallengeDetail(c),
            "  code-hs-001 [coding]: type-directed list repair\n"
            "    stable-seed: seed:code-hs-001:v1\n"
            "    budget: 8\n"
            "    max-score: 100\n"
            "    authored-difficulty-band: 2\n"
            "    prompt: p \"q\"\n"
            "    expected-evidence: none\n"
            "    scoring: none\n");
  c.challengeBudget = -4;
  c.challengeEvidence = {"only"};
  c.challengeScoring = {"60 a", "40 b"};
  // Index 0 is the entry's heading, so the budget is at 2, the evidence at 6 and the scoring at 7.
  // Several items are joined with a comma and a blank, a single one stands alone.
  const auto detail = blockLines(renderChallengeDetail(c));
  EXPECT_EQ(detail[2], "    budget: -4");
  EXPECT_EQ(detail[6], "    expected-evidence: only");
  EXPECT_EQ(detail[7], "    scoring: 60 a, 40 b");
  EXPECT_EQ(renderNamed({"a", "b c"}), "  a: b c");
}

TEST(BenchmarkTexts, EmptyListsLeaveTheFixedLines) {
  EXPECT_EQ(challengeDetailsText("coding-challenges:\n", {}), "coding-challenges:\n");
  // These four fixed lines are part of the totals below: 9 lines leave room for 5 benchmarks, and
  // 25 for the 15 + 3 + 3 = 21 challenges.
  EXPECT_EQ(lines(benchmarksTextOf({})), 4u);
  EXPECT_EQ(lines(challengesTextOf({})), 4u);
  // A challenge listed twice is printed twice.
  EXPECT_EQ(lines(challengeDetailsText("h:\n", {sample(), sample()})), 1u + 2 * 9);
}

TEST(BenchmarkTexts, CatalogueTexts) {
  const struct {
    const std::string& text;
    const char* first;
    std::size_t lineCount;
    // Whether the text consists of detail entries, each closed by an empty line, and so ends in
    // two line breaks.
    bool blocks;
  } cases[] = {
      {benchmarksText(), "benchmarks:", 9, false},
      {challengeRubricText(), "challenge-rubric:", 10, false},
      {challengesText(), "challenges:", 25, false},
      {codingChallengesText(), "coding-challenges:", 1 + 15 * 9, true},
      {compilerChallengesText(), "compiler-challenges:", 1 + 3 * 9, true},
      {retrievalChallengesText(), "retrieval-challenges:", 4 + 3 * 9, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix.
    EXPECT_EQ(c.text.rfind(std::string(c.first) + "\n", 0), 0u);
    EXPECT_EQ(lines(c.text), c.lineCount);
    EXPECT_EQ(c.text.ends_with("\n\n"), c.blocks);
  }
  EXPECT_EQ(blockLines(benchmarksText())[4], "  compiler-corrections: simple and staged compiler-error repair tasks");
  EXPECT_EQ(blockLines(challengesText())[4],
            "  code-hs-001 [coding] type-directed list repair band=2 budget=8 max-score=100");
  EXPECT_EQ(blockLines(challengesText()).back(),
            "  retrieval-code-003 [intelligence-retrieval] budgeted absence proof band=3 budget=10 max-score=100");
  const auto coding = blockLines(codingChallengesText());
  EXPECT_EQ(coding[1], "  code-hs-001 [coding]: type-directed list repair");
  EXPECT_EQ(coding[2], "    stable-seed: seed:code-hs-001:v1");
  EXPECT_EQ(coding[9], "");
  EXPECT_EQ(coding[10], "  code-hs-002 [coding]: parser edge-case correction");
  EXPECT_TRUE(contains("  code-hs-015 [coding]: architecture-preserving route migration\n", codingChallengesText()));
  // One title line plus offset 6 within the first entry.
  EXPECT_EQ(blockLines(compilerChallengesText())[7],
            "    expected-evidence: diagnostic split, blocking-order report, patch plan, no import shielding");
  // Both calls must give the same object, so a caller may hold on to the reference; the table
  // above does so as well.
  EXPECT_EQ(&codingChallengesText(), &codingChallengesText());
}

}  // namespace
}  // namespace frobbits
