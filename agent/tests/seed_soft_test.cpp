/*
 * Pins the text and scoring helpers for seed questions and scenarios. The prompt and turn tests
 * compare exact strings, the table tests feed replies and reports to the matcher, the verdict
 * parser and the phrase counters, and the last test sums hand-filled turns. Catalog entries are
 * picked by position, so reordering the catalog or editing an entry used here breaks expectations.
 * The tests share no state and can run in whatever order.
 */
#include <gtest/gtest.h>

#include <string>

#include "frobbits/catalog/seeds.hpp"
#include "frobbits/seeds/soft.hpp"
#include "frobbits/text.hpp"

namespace frobbits::seeds {
namespace {

using catalog::seedLevel1;
using catalog::seedLevel2;

TEST(SeedPrompts, QuestionAndScenarioPayloads) {
  EXPECT_EQ(seedQuestionPrompt(seedLevel1()[0]), "Level-1 seed question 1 [arithmetic]: What is 2 + 2?");
  EXPECT_EQ(seedQuestionPrompt(SeedQuestion{-2, "q", "", ""}), "Level-1 seed question -2 []: q");

  const std::string first = seedScenarioPrompt(seedLevel2()[0]);
  // The eight lines are the title, a one-line scenario prompt, a blank line, the instruction and
  // the four section markers.
  EXPECT_EQ(blockLines(first).size(), 8u);
  // With a start position of 0, rfind can only match at the beginning, so this is a prefix check.
  EXPECT_EQ(first.rfind("Level-2 seed scenario 1 [routing]: budgeted route selection\n" +
                            seedLevel2()[0].scenarioPrompt + "\n\nUse the required sections exactly:\n",
                        0),
            0u);
  EXPECT_TRUE(first.ends_with("\nPHASE-INJECT:\nINNER-REPORTS:\nPHASE-COALESCE:\nFINAL:\n"));

  SeedScenario bare;
  bare.scenarioNumber = 3;
  bare.scenarioTitle = "t";
  // An empty scenario prompt still takes up its own line, which is why three line breaks separate
  // the title from the instruction.
  EXPECT_EQ(seedScenarioPrompt(bare),
            "Level-2 seed scenario 3 []: t\n\n\nUse the required sections exactly:\nPHASE-INJECT:\nINNER-REPORTS:\n"
            "PHASE-COALESCE:\nFINAL:\n");
  bare.scenarioPrompt = "a\nb";
  EXPECT_NE(seedScenarioPrompt(bare).find("]: t\na\nb\n\nUse"), std::string::npos);
}

TEST(SeedPrompts, TurnText) {
  // Position 6 holds question number 7; the rendered text shows the number, not the position.
  const SeedQuestion q7 = seedLevel1()[6];
  const std::pair<SeedTurn, std::string> cases[] = {
      {{q7, "knight", true}, "7. knight"},
      {{q7, "bishop", false}, "7. bishop (miss)"},
      {{q7, "", false}, "7.  (miss)"},
      {{q7, "a\nb", false}, "7. a\nb (miss)"},
  };
  for (const auto& [turn, text] : cases) EXPECT_EQ(renderSeedTurn(turn), text);
}

// The rows fit one reading: take the first non-blank line, drop a leading list number made of
// digits and a dot, then look for the expected text anywhere in the rest, ignoring letter case. So
// "4." shrinks to nothing and misses "4", "1.5 cm" becomes "5 cm", and ".hs" keeps its dot because
// no digit stands before it.
TEST(SeedChecks, AnswerTable) {
  const struct {
    std::string expected;
    std::string reply;
    bool matches;
  } cases[] = {
      {"Tuesday", "tuesday", true},
      {"E", "the letter e", true},
      {"4", "14 apples", true},
      {"purple", "2. purple", true},
      {"4", "4.", false},
      {".hs", ".hs", true},
      {"Paris", "\n\n  Paris\nLondon", true},
      {"London", "\n\n  Paris\nLondon", false},
      {"1", "1.5 cm", false},
      {"5 cm", "1.5 cm", true},
      {"", "", true},
      {"", "anything", true},
      {"x", "", false},
      {"no", "  NO\r\n", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(singleAnswerMatches(SeedQuestion{1, "q", c.expected, "k"}, c.reply), c.matches)
        << c.expected << " in " << c.reply;
  // Each answer is held against its own question only: "4" twice, "cold" never.
  EXPECT_TRUE(singleAnswerMatches(seedLevel1()[0], "4"));
  EXPECT_TRUE(singleAnswerMatches(seedLevel1()[11], "4"));
  EXPECT_FALSE(singleAnswerMatches(seedLevel1()[2], "4"));
}

// The marker takes exactly one blank after the colon, and the verdict word is matched as a prefix,
// so "deeper still" reads as deep. An earlier winner line does not settle the matter: tie followed
// by shallow gives shallow.
TEST(SeedChecks, VerdictTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"WINNER: DEEP", "deep"},
      {"winner:deep", "unknown"},
      {"winner:  deep", "unknown"},
      {"winner: deeper still", "deep"},
      {"winner: shallow\nreasons\nwinner: deep", "deep"},
      {"winner: tie\nwinner: shallow", "shallow"},
      {"winner: tie", "tie"},
      {"winner: deep|shallow|tie", "deep"},
      {"the winner is deep", "unknown"},
      {"", "unknown"},
  };
  for (const auto& [reply, verdict] : cases) EXPECT_EQ(parseSoftWinner(reply), verdict) << reply;
}

TEST(SeedChecks, PhraseCounters) {
  SeedScenario s;
  s.scenarioExpectedSignals = {"Y", "king", "fork"};
  s.scenarioCoalescenceSignals = {"", "king", "king"};
  s.scenarioAntiSignals = {};
  const std::string report = "Play move Y; the KING stays safe.";
  // "Y" and "king" are found whatever their letter case and "fork" is absent, hence 2.
  EXPECT_EQ(seedScenarioSignalHits(s, report), 2);
  EXPECT_EQ(seedScenarioCoalescenceHits(s, report), 3);  // an empty phrase counts, a repeated one twice
  EXPECT_EQ(seedScenarioAntiHits(s, report), 0);
  EXPECT_EQ(seedScenarioSignalHits(s, ""), 0);
  // The empty phrase is contained even in an empty report.
  EXPECT_EQ(seedScenarioCoalescenceHits(s, ""), 1);
  // A phrase found many times counts once.
  EXPECT_EQ(seedScenarioSignalHits(s, "king king king"), 1);

  // The markers are exact: lower-case sections do not make a structured report.
  EXPECT_FALSE(seedReportStructureOk("phase-inject:\ninner-reports:\nphase-coalesce:\nfinal:\n"));
  // Presence alone counts: the markers may come in another order and share one line.
  EXPECT_TRUE(seedReportStructureOk("FINAL: x PHASE-COALESCE: INNER-REPORTS: PHASE-INJECT:"));
}

TEST(SeedChecks, SumsOverTurns) {
  EXPECT_EQ(seedStructureScore({}), 0);
  EXPECT_EQ(seedSignalScore({}), 0);
  EXPECT_EQ(seedCoalescenceScore({}), 0);
  EXPECT_EQ(seedAntiScore({}), 0);
  EXPECT_EQ(seedCoalescenceTotal({}), 0);
  EXPECT_EQ(seedAntiTotal({}), 0);
  std::vector<SeedScenarioTurn> turns(3);
  // After the reply come the structure flag, the signal hits, the coalescence hits and the anti
  // hits.
  turns[0] = {seedLevel2()[0], "", true, 3, 2, 1, {}};
  turns[1] = {seedLevel2()[0], "", false, 1, 0, 5, {}};
  turns[2] = {seedLevel2()[3], "", true, -2, 1, 0, {}};
  EXPECT_EQ(seedStructureScore(turns), 2);
  // 3 + 1 - 2 = 2: a negative count is added as it stands, not raised to zero.
  EXPECT_EQ(seedSignalScore(turns), 2);
  EXPECT_EQ(seedCoalescenceScore(turns), 3);
  EXPECT_EQ(seedAntiScore(turns), 6);
  // The same scenario twice adds its list lengths twice.
  EXPECT_EQ(seedCoalescenceTotal(turns), 9);
  EXPECT_EQ(seedAntiTotal(turns), 9);
}

}  // namespace
}  // namespace frobbits::seeds
