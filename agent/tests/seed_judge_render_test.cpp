/*
 * Checks the text side of the level 2 seed comparison, from one scenario turn up to the full
 * report with the soft judge's section. Turns are built with ready-made scores, so the tests cover
 * rendering and totals rather than the scoring of reports. Two lists of turns, shallow and deep,
 * go into the comparison, which adds up their scores, prints the differences and then both
 * transcripts. The soft section is appended to that same report and depends on the judge's result
 * alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "frobbits/catalog/seeds.hpp"
#include "frobbits/seeds/render2.hpp"
#include "frobbits/seeds/soft.hpp"
#include "frobbits/text.hpp"

namespace frobbits::seeds {
namespace {

using catalog::seedLevel2;

// Makes a turn for a catalogue scenario, counted from 0, so index 3 renders as "4.". The scores
// are taken as given and need not fit the report text.
SeedScenarioTurn turnOf(std::size_t scenario, bool ok, std::int64_t signals, std::int64_t coalescence,
                        std::int64_t anti, std::string report = "", std::vector<std::string> gear = {}) {
  return SeedScenarioTurn{seedLevel2()[scenario], std::move(report), ok, signals, coalescence, anti, std::move(gear)};
}

TEST(SeedTurnBlock, SummaryAndHeader) {
  const SeedScenarioTurn t = turnOf(3, true, 2, 1, 0);
  EXPECT_EQ(seedMechanicalSummary(t), "structure=ok signals=2/3 coalescence=1/3 anti=0/3");
  // An empty report keeps its heading and the blank line that closes the block.
  EXPECT_EQ(renderSeedScenarioTurn(t),
            "4. cerebral branch comparison structure=ok signals=2/3 coalescence=1/3 anti=0/3\n  report:\n\n");
}

// Report lines are indented by four blanks, empty ones too, and a final line feed adds no extra
// line. Evidence lines lose their own leading white space before they are indented but keep what
// trails, so a line of blanks ends up as the bare indent. Without evidence lines that section is
// left out completely.
TEST(SeedTurnBlock, Table) {
  const std::string head = "4. cerebral branch comparison structure=ok signals=0/3 coalescence=0/3 anti=0/3\n";
  const struct {
    const char* name;
    std::string report;
    std::vector<std::string> gear;
    std::string body;
  } cases[] = {
      {"empty", "", {}, "  report:\n\n"},
      {"empty line inside", "a\n\nb", {}, "  report:\n    a\n    \n    b\n\n"},
      {"final line feed", "a\n\nb\n", {}, "  report:\n    a\n    \n    b\n\n"},
      {"leading blanks kept, carriage return kept", "  x\r\ny", {}, "  report:\n      x\r\n    y\n\n"},
      {"gear lines lose leading white space only",
       "r",
       {"\t provider-calls: 1 ", "   ", "gear: a"},
       "  report:\n    r\n\n  pallex-evidence:\n    provider-calls: 1 \n    \n    gear: a\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(renderSeedScenarioTurn(turnOf(3, true, 0, 0, 0, c.report, c.gear)), head + c.body) << c.name;

  // The maxima come from the scenario's own signal lists and are not fixed at 3: with the
  // anti-signals emptied, the count of 2 is shown as 2/0. An empty title leaves two blanks behind
  // the number.
  SeedScenarioTurn odd = turnOf(3, false, 1, 0, 2);
  odd.scenarioTurnScenario.scenarioTitle = "";
  odd.scenarioTurnScenario.scenarioAntiSignals = {};
  EXPECT_EQ(blockLines(renderSeedScenarioTurn(odd))[0], "4.  structure=miss signals=1/3 coalescence=0/3 anti=2/0");
}

TEST(SoftJudge, PromptLines) {
  SeedScenarioTurn shallow = turnOf(1, false, 1, 0, 0, "shallow says 112");
  SeedScenarioTurn deep = turnOf(1, true, 3, 2, 0, "");
  const std::string prompt = seedSoftAssessmentPrompt(shallow, deep);
  const auto lines = blockLines(prompt);
  // Fixes the layout for a report of one line and an empty one; the indexes below depend on both.
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[0], "You are the soft judge for a Frobbits level-2 seed comparison.");
  EXPECT_EQ(lines[8], "winner: deep|shallow|tie");
  EXPECT_EQ(lines[14], "SCENARIO:");
  EXPECT_EQ(lines[15], seedLevel2()[1].scenarioPrompt);
  EXPECT_EQ(lines[18], seedMechanicalSummary(shallow));
  EXPECT_EQ(lines[21], seedMechanicalSummary(deep));
  EXPECT_EQ(lines[24], "shallow says 112");
  EXPECT_EQ(lines[26], "DEEP-REPORT:");
  EXPECT_EQ(lines[27], "");  // an empty report leaves an empty line
  EXPECT_TRUE(prompt.ends_with("DEEP-REPORT:\n\n"));
  // Reports of several lines go in whole, shallow before deep.
  shallow.scenarioTurnReport = "s1\ns2";
  deep.scenarioTurnReport = "d1\n\nd2";
  const std::string longer = seedSoftAssessmentPrompt(shallow, deep);
  // The shallow report grows from one line to two and the deep one from one to three: 28 + 1 + 2 =
  // 31.
  EXPECT_EQ(blockLines(longer).size(), 31u);
  // find gives npos, the largest value, when the text is absent, so being below the size means it
  // was found.
  EXPECT_LT(longer.find("SHALLOW-REPORT:\ns1\ns2\n\nDEEP-REPORT:\nd1\n\nd2\n"), longer.size());
}

TEST(SoftJudge, SummaryAndBlocks) {
  // All four counts are printed even when they are zero.
  EXPECT_EQ(renderSoftWinnerSummary({}), "deep=0 shallow=0 tie=0 unknown=0");
  const std::vector<SeedSoftAssessment> list = {
      {seedLevel2()[0], "", "deep"},   {seedLevel2()[1], "", "Deep"}, {seedLevel2()[2], "", "tie"},
      {seedLevel2()[3], "", "unknown"}, {seedLevel2()[4], "", "deep"}, {seedLevel2()[5], "", ""},
  };
  // Winners are counted by the exact word. "Deep" and the empty winner fall under no heading, not
  // even unknown, so the counts add up to 4 for six assessments.
  EXPECT_EQ(renderSoftWinnerSummary(list), "deep=2 shallow=0 tie=1 unknown=1");
  // Without judge text the block is the header and a blank line.
  EXPECT_EQ(renderSeedSoftAssessment({seedLevel2()[2], "", "unknown"}), "3. compiler triage split winner=unknown\n\n");
  // Judge text is indented by two blanks, and an empty line inside it becomes those two blanks.
  EXPECT_EQ(renderSeedSoftAssessment({seedLevel2()[0], "SOFT-ASSESSMENT:\n\nwinner: deep", "deep"}),
            "1. budgeted route selection winner=deep\n  SOFT-ASSESSMENT:\n  \n  winner: deep\n\n");
}

TEST(SoftJudge, NoPairsStartsNothing) {
  // Having nothing to compare is a success with no assessments, not an error.
  const auto none = runSeedSoftAssessments({});
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none.value().empty());
}

// Six turns per side over the catalogue, with the given totals spread over the turns.
std::vector<SeedScenarioTurn> side(int structured, std::int64_t signals, std::int64_t coalescence, std::int64_t anti) {
  std::vector<SeedScenarioTurn> turns;
  for (std::size_t i = 0; i < 6; ++i) {
    // Takes up to 3 per turn from what is left of each total, 3 being the number of signals of a
    // catalogue scenario. A total of 11 becomes 3, 3, 3, 2, 0, 0. Six turns hold at most 18, and
    // anything above that would be lost.
    const std::int64_t s = std::min<std::int64_t>(3, signals), c = std::min<std::int64_t>(3, coalescence),
                       a = std::min<std::int64_t>(3, anti);
    signals -= s, coalescence -= c, anti -= a;
    // The first `structured` turns count as well formed and the rest do not.
    turns.push_back(turnOf(i, static_cast<int>(i) < structured, s, c, a, "report " + std::to_string(i + 1)));
  }
  return turns;
}

TEST(SeedComparison, WorkedExample) {
  // The deltas are deep minus shallow: 6 - 4 = 2, 14 - 11 = 3 and 12 - 7 = 5. Anti-signals are
  // subtracted the other way round, 1 - 3 = -2, so that a positive number means deep did better
  // there as well.
  const auto shallow = side(4, 11, 7, 1);
  const auto deep = side(6, 14, 12, 3);
  const std::string report = renderSeedComparison(shallow, deep);
  const auto lines = blockLines(report);
  const std::vector<std::string> head = {
      "seed-compare-level-2: ok",
      "operator: wemble",
      "header: seed-level-2/1",
      "contract: seed-report/1",
      "questions: 6",
      "shallow-backend: mirelant via frobbit/pallex/quarn submit-job",
      "deep-backend: mirelant via frobbit/pallex/quarn deep-submit-job",
      "shallow-structure-score: 4/6",
      "deep-structure-score: 6/6",
      "structure-delta: 2",
      "shallow-signal-score: 11/18",
      "deep-signal-score: 14/18",
      "signal-delta: 3",
      "shallow-coalescence-score: 7/18",
      "deep-coalescence-score: 12/18",
      "coalescence-delta: 5",
      "shallow-anti-signal-count: 1/18",
      "deep-anti-signal-count: 3/18",
      "anti-signal-improvement: -2",
      "shallow-transcript:",
  };
  // Stops the test before the range of 20 lines below could run past the end.
  ASSERT_GT(lines.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 20), head);
  std::string shallowBlocks, deepBlocks;
  for (const auto& t : shallow) shallowBlocks += renderSeedScenarioTurn(t) + "\n";
  for (const auto& t : deep) deepBlocks += renderSeedScenarioTurn(t) + "\n";
  // A line feed follows every turn block and one more closes each transcript, on top of the blank
  // line a block ends with.
  EXPECT_TRUE(report.ends_with("shallow-transcript:\n" + shallowBlocks + "\ndeep-transcript:\n" + deepBlocks + "\n"));
  EXPECT_TRUE(report.ends_with("\n\n\n"));
}

TEST(SeedComparison, SideErrorsAndEdges) {
  const std::vector<SeedScenarioTurn> none;
  // When both sides failed, the shallow error alone is reported. Its text is not altered, so it
  // may run over several lines.
  EXPECT_EQ(renderSeedComparison(corvane::fail("s\nbad"), corvane::fail("d bad")),
            "seed-compare-level-2: failed\nshallow-error: s\nbad\n");
  // An empty list of turns is a valid side, so here the deep error is the one that shows.
  EXPECT_EQ(renderSeedComparison(none, corvane::fail("d bad")), "seed-compare-level-2: failed\ndeep-error: d bad\n");

  // Empty sides still give a full report with 0/0 scores. The count of questions stays 6, so it
  // does not come from the turns passed in.
  const std::string empty = renderSeedComparison(none, none);
  for (const char* line : {"shallow-structure-score: 0/0", "deep-signal-score: 0/0", "structure-delta: 0",
                           "anti-signal-improvement: 0", "questions: 6"})
    EXPECT_NE(empty.find(std::string("\n") + line + "\n"), std::string::npos) << line;
  EXPECT_TRUE(empty.ends_with("shallow-transcript:\n\ndeep-transcript:\n\n"));

  // Deep worse on structure, better on anti-signals; maxima from the deep side only.
  std::vector<SeedScenarioTurn> shallow = side(5, 0, 0, 4);
  std::vector<SeedScenarioTurn> deep = side(3, 0, 0, 1);
  // Drops the last two deep turns, which have neither structure nor anti-signals, so the deep
  // totals stay at 3 and 1 while the turn count falls to 4.
  deep.resize(4);
  const std::string mixed = renderSeedComparison(shallow, deep);
  // Structure gives 3 - 5 = -2 and anti-signals 4 - 1 = 3.
  EXPECT_NE(mixed.find("\nstructure-delta: -2\n"), std::string::npos);
  EXPECT_NE(mixed.find("\nanti-signal-improvement: 3\n"), std::string::npos);
  // The structure scores are measured against each side's own number of turns.
  EXPECT_NE(mixed.find("\nshallow-structure-score: 5/6\ndeep-structure-score: 3/4\n"), std::string::npos);
  // The signal maximum is shared: four deep turns with three signals make 12, and the shallow side
  // with its six turns is shown against that too.
  EXPECT_NE(mixed.find("\nshallow-signal-score: 0/12\n"), std::string::npos);
}

TEST(SeedComparison, SoftSection) {
  const auto shallow = side(4, 11, 7, 1);
  const auto deep = side(6, 14, 12, 3);
  const std::string base = renderSeedComparison(shallow, deep);
  // The mechanical report stays whole when the judge fails; the failure is added as two lines
  // behind it.
  EXPECT_EQ(renderSeedComparisonWithSoft(shallow, deep, corvane::fail("judge down")),
            base + "soft-assessment: failed\nsoft-error: judge down\n");
  // No assessments is still "ok", with a summary of zeros and an empty transcript.
  EXPECT_EQ(renderSeedComparisonWithSoft(shallow, deep, std::vector<SeedSoftAssessment>{}),
            base +
                "soft-assessment: ok\nsoft-backend: mirelant via frobbit/pallex/quarn submit-job\n"
                "soft-contract: judge compares paired shallow/deep reports after mechanical scoring\n"
                "soft-winner-summary: deep=0 shallow=0 tie=0 unknown=0\nsoft-transcript:\n\n");
  const std::vector<SeedSoftAssessment> two = {{seedLevel2()[0], "winner: deep", "deep"},
                                               {seedLevel2()[1], "winner: tie", "tie"}};
  const std::string withTwo = renderSeedComparisonWithSoft(shallow, deep, two);
  // Assessments keep their order. As with the turns, a line feed follows each block and one more
  // ends the section.
  EXPECT_TRUE(withTwo.ends_with("soft-winner-summary: deep=1 shallow=0 tie=1 unknown=0\nsoft-transcript:\n" +
                                renderSeedSoftAssessment(two[0]) + "\n" + renderSeedSoftAssessment(two[1]) + "\n\n"));
}

}  // namespace
}  // namespace frobbits::seeds
