/*
 * Checks the two built-in seed levels and the texts made from them. The first tests pin the data
 * itself: numbering, sizes, signal lists and a few entries that are easy to spoil. The others pin
 * the listings, which are rendered from that data and show prompts without the answers. Both data
 * and level listings are returned as shared objects, so callers may hold references to them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frobbits/catalog/seeds.hpp"
#include "frobbits/seeds/render.hpp"
#include "frobbits/text.hpp"

namespace frobbits {
namespace {

using catalog::seedLevel1;
using catalog::seedLevel2;

TEST(SeedCatalogue, NumberedByPositionAndSharedByEveryCaller) {
  ASSERT_EQ(seedLevel1().size(), 20u);
  ASSERT_EQ(seedLevel2().size(), 6u);
  // Numbers are positions counted from 1, so an entry moved or inserted without renumbering fails
  // here.
  for (std::size_t i = 0; i < seedLevel1().size(); ++i) EXPECT_EQ(seedLevel1()[i].seedNumber, std::int64_t(i + 1));
  for (std::size_t i = 0; i < seedLevel2().size(); ++i) {
    const SeedScenario& s = seedLevel2()[i];
    EXPECT_EQ(s.scenarioNumber, std::int64_t(i + 1));
    EXPECT_EQ(s.scenarioExpectedSignals.size(), 3u) << s.scenarioNumber;
    EXPECT_EQ(s.scenarioCoalescenceSignals.size(), 3u) << s.scenarioNumber;
    EXPECT_EQ(s.scenarioAntiSignals.size(), 3u) << s.scenarioNumber;
    // A listing gives a scenario one line, which a line feed in the prompt would break.
    EXPECT_EQ(s.scenarioPrompt.find('\n'), std::string::npos);
  }
  // Compares addresses, not contents: repeated calls must return the same object.
  EXPECT_EQ(&seedLevel1(), &seedLevel1());
  EXPECT_EQ(&seedLevel2(), &seedLevel2());

  std::set<std::string> kinds;
  for (const auto& q : seedLevel1()) kinds.insert(q.seedKind);
  // Comparing whole sets catches a misspelt or new kind as well as a missing one.
  EXPECT_EQ(kinds, (std::set<std::string>{"arithmetic", "knowledge", "language", "pattern", "comparison", "cerebral",
                                          "coding", "logic", "economy", "judgment"}));
}

TEST(SeedCatalogue, AwkwardTextsAreStoredUnchanged) {
  EXPECT_EQ(seedLevel1()[0].seedExpected, "4");
  // Indexes count from 0, so this is question 12. Answers are kept as text, a lone digit or letter
  // included.
  EXPECT_EQ(seedLevel1()[11].seedExpected, "4");
  EXPECT_EQ(seedLevel1()[9].seedExpected, "E");
  EXPECT_EQ(seedLevel1()[15].seedExpected, "Tuesday");
  EXPECT_EQ(seedLevel1()[17].seedPrompt, "What is the result of concatenating 'foo' and 'bar'?");
  EXPECT_EQ(seedLevel2()[2].scenarioExpectedSignals[2], "f");
  EXPECT_EQ(seedLevel2()[3].scenarioExpectedSignals[0], "Y");
  const SeedScenario& arithmetic = seedLevel2()[1];
  // The text looked for comes first and the text searched comes second.
  EXPECT_TRUE(contains("17*6=102", arithmetic.scenarioPrompt));
  EXPECT_EQ(arithmetic.scenarioCoalescenceSignals, (std::vector<std::string>{"10*17", "6*17", "wrong"}));
}

TEST(SeedTexts, Listings) {
  const auto test = blockLines(seeds::seedTestText());
  ASSERT_EQ(test.size(), 7u);
  EXPECT_EQ(test[2],
            "  structure: level 1 uses 20 short questions; deeper levels use fewer, harder orchestration scenarios.");
  EXPECT_TRUE(seeds::seedTestText().ends_with(".\n"));

  const std::string& level1 = seeds::seedLevel1Text();
  const auto lines1 = blockLines(level1);
  // The heading and 20 questions, so line i holds question i.
  ASSERT_EQ(lines1.size(), 21u);
  EXPECT_EQ(lines1[0], "seed-level-1:");
  EXPECT_EQ(lines1[1], "  1. [arithmetic] What is 2 + 2?");
  EXPECT_EQ(lines1[20], "  20. [judgment] Should a frobbit accept a job it cannot afford to run?");
  // Numbers in plain decimal: one digit up to 9, two from 10, no padding.
  for (std::size_t i = 1; i < lines1.size(); ++i)
    EXPECT_EQ(lines1[i].rfind("  " + std::to_string(i) + ". [", 0), 0u) << lines1[i];
  // The expected answers stay hidden.
  EXPECT_FALSE(contains("foobar", level1));
  EXPECT_TRUE(level1.ends_with("run?\n"));

  const std::string& level2 = seeds::seedLevel2Text();
  const auto lines2 = blockLines(level2);
  // Five leading lines and six scenarios, so scenario i + 1 stands at index 5 + i.
  ASSERT_EQ(lines2.size(), 11u);
  EXPECT_EQ(lines2[2], "  required report sections: PHASE-INJECT, INNER-REPORTS, PHASE-COALESCE, FINAL.");
  EXPECT_EQ(lines2[6], "  2. [arithmetic-coalescence] conflicting arithmetic reports: " + seedLevel2()[1].scenarioPrompt);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(lines2[5 + i].ends_with(seedLevel2()[i].scenarioPrompt)) << i;
  EXPECT_FALSE(contains("accept both", level2));
  // The text is kept, not built anew for each call.
  EXPECT_EQ(&seeds::seedLevel2Text(), &level2);
}

TEST(SeedTexts, LineRenderers) {
  const SeedQuestion q{-3, "p?", "x", "k"};
  // The number is printed as it stands, sign included; no range is checked.
  EXPECT_EQ(seeds::renderSeedQuestion(q), "  -3. [k] p?");
  SeedScenario s;
  s.scenarioNumber = 12;
  s.scenarioTitle = "t";
  s.scenarioPrompt = "";
  s.scenarioKind = "k";
  // An empty prompt leaves the blank after the colon.
  EXPECT_EQ(seeds::renderSeedScenario(s), "  12. [k] t: ");
}

}  // namespace
}  // namespace frobbits
