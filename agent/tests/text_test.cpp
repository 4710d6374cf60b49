/*
 * Checks the text helpers and the seed-report parser against tables of inputs and expected
 * results. The first group covers trimming, indenting, joining, lower-casing and cutting an answer
 * out of a reply, with one sweep over the encodable code points. The second group covers the
 * parser's steps: taking blocks from a report's lines, testing them for the four markers, picking
 * one and trimming it. A seeded random run ties the direct block search to those separate steps.
 */
#include "frobbits/text.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <random>

#include "corvane/core/utf8.hpp"

namespace frobbits {
namespace {

using corvane::utf8::encode;
using Items = std::vector<std::string>;

TEST(Text, HelperEdgeTable) {
  const std::string nbsp = encode(0xA0), ideographic = encode(0x3000), nel = encode(0x85);
  const struct {
    std::string got, want;
  } cases[] = {
      {trimBlock(""), ""},
      {trimBlock(" \t\n "), ""},
      {trimBlock("\n  a \n\n b  \n"), "a \n\n b"},
      {trimBlock(nbsp + "x" + ideographic), "x"},
      {trimBlock("x" + nel), "x" + nel},
      {trimLine("  a  "), "a  "},
      {indentBlock("  ", ""), ""},
      {indentBlock("  ", "a"), "  a\n"},
      {indentBlock("  ", "a\n"), "  a\n"},
      {indentBlock("  ", "a\n\nb"), "  a\n  \n  b\n"},
      {indentBlock("  ", "\n"), "  \n"},
      {indentBlock("- ", "a\r\nb"), "- a\r\n- b\n"},
      {joinWith(", ", {}), ""},
      {joinWith(", ", {"a"}), "a"},
      {joinWith(", ", {"a", "b", "c"}), "a, b, c"},
      {joinWith(",", {"a", "", "b"}), "a,,b"},
      {commaList({}), "none"},
      {commaList({""}), ""},
      {commaList({"x", "y"}), "x, y"},
      {normalizeAnswer(" A.B "), " a.b "},
      {normalizeAnswer(encode(0x130)), "i"},
      {normalizeAnswer(encode(U"\u03A3\u0391\u03A3")), encode(U"\u03C3\u03B1\u03C3")},
      {normalizeAnswer(encode(0x1E9E)), encode(0xDF)},
      {normalizeAnswer(encode(0x212A)), "k"},
      {normalizeAnswer(encode(0x1F88)), encode(0x1F80)},
  };
  // The calls already ran while the table was built, so the zero-based row number is what leads
  // back to a failed call: row 7 is indentBlock("  ", "a").
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "row " << i;

  EXPECT_EQ(tailsOf(""), Items{""});
  EXPECT_EQ(tailsOf("ab"), (Items{"ab", "b", ""}));
  // U+00E9 takes two bytes in UTF-8. Cutting by bytes would give four tails, one starting inside
  // the character; cutting by code points gives three, the empty one included.
  EXPECT_EQ(tailsOf(encode(U"\u00E9x")), (Items{encode(U"\u00E9x"), "x", ""}));
  const struct {
    bool got, want;
  } flags[] = {
      {prefixOf("", "anything"), true}, {prefixOf("", ""), true},        {prefixOf("ab", "a"), false},
      {prefixOf("A", "a"), false},      {contains("", ""), true},        {contains("abc", ""), false},
      {contains("ell", "hello"), true}, {contains("Ell", "hello"), false}, {containsPlain("lo", "hello"), true},
  };
  for (std::size_t i = 0; i < std::size(flags); ++i) EXPECT_EQ(flags[i].got, flags[i].want) << "row " << i;
}

// The reply loses its leading blanks, is cut at the next line feed and then loses one leading
// number with its dot and the blanks after it. "12.   Paris is big. Yes\nno" gives "Paris is big.
// Yes", and "1.2.3" gives "2.3" because only one number goes. The digits must be ASCII, and a
// carriage return before the line feed stays.
TEST(Text, TrimAnswerTable) {
  const struct {
    std::string reply, answer;
  } cases[] = {
      {"", ""},
      {" \n\t ", ""},
      {"  Paris\nmore", "Paris"},
      {"\n\n  Paris", "Paris"},
      {"1. Paris", "Paris"},
      {"12.   Paris is big. Yes\nno", "Paris is big. Yes"},
      {"3.5", "5"},
      {"3.14 is pi", "14 is pi"},
      {"1.2.3", "2.3"},
      {"7.", ""},
      {"Paris. The capital", "Paris. The capital"},
      {"Answer: 3.5", "Answer: 3.5"},
      {".5", ".5"},
      {"1) Paris", "1) Paris"},
      {"Paris  \r\nLondon", "Paris  \r"},
      {encode(0xFF11) + ". x", encode(0xFF11) + ". x"},
  };
  for (const auto& c : cases) EXPECT_EQ(trimAnswer(c.reply), c.answer) << c.reply;
}

// Unicode's White_Space property also holds U+0085, U+2028 and U+2029; this table omits them, so
// the sweep demands that trimBlock keep them.
bool inWhiteSpaceTable(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
         cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

TEST(Text, EveryCodePointAgainstTheWhiteSpaceTableAndSimpleLowerCase) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // not encodable as UTF-8 text
    const std::string one = encode(cp);
    // The leading "a" cannot be trimmed, so equality with "a" means exactly that the code point
    // after it was. ASSERT ends the sweep at the first mismatch instead of reporting up to a
    // million.
    ASSERT_EQ(trimBlock("a" + one) == "a", inWhiteSpaceTable(cp)) << "U+" << std::hex << static_cast<unsigned>(cp);
    // u_tolower maps one code point to one, without context: U+0130 becomes plain "i", with no
    // combining dot after it.
    ASSERT_EQ(normalizeAnswer(one), encode(static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp)))))
        << "U+" << std::hex << static_cast<unsigned>(cp);
  }
}

// Four lines that begin with the markers in order.
const std::string kComplete = "PHASE-INJECT: a\nINNER-REPORTS: b\nPHASE-COALESCE: c\nFINAL: d\n";
const std::string kCompleteTrimmed = "PHASE-INJECT: a\nINNER-REPORTS: b\nPHASE-COALESCE: c\nFINAL: d";

// Text before a complete block goes, and so does everything from a repeated scenario prompt on. If
// no block is complete, the whole report comes back trimmed: in row 8 the prompt cuts the only
// block off before its other three markers. Row 12 keeps both start lines, since the earlier
// complete candidate wins over its shorter tail.
TEST(SeedReport, TrimReportTable) {
  const std::string second = "PHASE-INJECT: x\nINNER-REPORTS: y\nPHASE-COALESCE: z\nFINAL: w\n";
  const struct {
    std::string report, want;
  } cases[] = {
      {"", ""},
      {"  just an answer\n", "just an answer"},
      {"  PHASE-INJECT: a\nINNER-REPORTS: b\nPHASE-COALESCE: c\nFINAL: d\n", kCompleteTrimmed},
      {"Sure, here it is.\n" + kComplete + "Thanks!\n", kComplete + "Thanks!"},
      {"**PHASE-INJECT:** a\nINNER-REPORTS: b\nPHASE-COALESCE: c\nFINAL: d\n",
       "**PHASE-INJECT:** a\nINNER-REPORTS: b\nPHASE-COALESCE: c\nFINAL: d"},
      {"1. PHASE-INJECT: a\nINNER-REPORTS: b\nPHASE-COALESCE: c\nFINAL: d\n",
       "1. PHASE-INJECT: a\nINNER-REPORTS: b\nPHASE-COALESCE: c\nFINAL: d"},
      {"PHASE-INJECT: a\nINNER-REPORTS: b\nPHASE-COALESCE: c\nLevel-2 seed scenario 3: ...\n" + second,
       trimBlock(second)},
      {kComplete + "Level-2 seed scenario 4: again\n" + second, kCompleteTrimmed},
      {"PHASE-INJECT: a\nLevel-2 seed scenario 1: q\nINNER-REPORTS: b\nPHASE-COALESCE: c\nFINAL: d\n",
       "PHASE-INJECT: a\nLevel-2 seed scenario 1: q\nINNER-REPORTS: b\nPHASE-COALESCE: c\nFINAL: d"},
      {kComplete + "   Level-2 seed scenario 2: copy\nmore\n", kCompleteTrimmed},
      {kComplete + "Level-2 seed scenario\nmore\n", kComplete + "Level-2 seed scenario\nmore"},
      {"PHASE-INJECT: a\nINNER-REPORTS: b\nPHASE-COALESCE: c\nfinal: d\n",
       "PHASE-INJECT: a\nINNER-REPORTS: b\nPHASE-COALESCE: c\nfinal: d"},
      {"PHASE-INJECT: a\n  PHASE-INJECT: again\nINNER-REPORTS: b\nPHASE-COALESCE: c\nFINAL: d\n",
       "PHASE-INJECT: a\n  PHASE-INJECT: again\nINNER-REPORTS: b\nPHASE-COALESCE: c\nFINAL: d"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(trimReport(cases[i].report), cases[i].want) << "row " << i;
}

TEST(SeedReport, StructureMarkersAndCandidates) {
  EXPECT_TRUE(seedReportStructureOk("PHASE-INJECT: INNER-REPORTS: PHASE-COALESCE: FINAL:"));
  EXPECT_TRUE(seedReportStructureOk("FINAL: PHASE-COALESCE: INNER-REPORTS: PHASE-INJECT:"));
  EXPECT_FALSE(seedReportStructureOk(""));
  EXPECT_FALSE(seedReportStructureOk("PHASE-INJECT: INNER-REPORTS: PHASE-COALESCE:"));

  EXPECT_TRUE(isRepeatedScenarioPrompt(" \tLevel-2 seed scenario 1"));
  EXPECT_FALSE(isRepeatedScenarioPrompt("Level-2 seed scenario"));

  EXPECT_EQ(takeSeedReportBlock(Items{}), Items{});
  const Items lines = {"Level-2 seed scenario 9", "PHASE-INJECT: a", "PHASE-INJECT: b", "Level-2 seed scenario 1", "c"};
  // The first line is taken whatever it holds; another block start does not end a block.
  EXPECT_EQ(takeSeedReportBlock(lines), (Items{"Level-2 seed scenario 9", "PHASE-INJECT: a", "PHASE-INJECT: b"}));
  EXPECT_EQ(takeSeedReportBlock(std::span(lines).subspan(1)), (Items{"PHASE-INJECT: a", "PHASE-INJECT: b"}));
  // Every start line yields a candidate; the second is a tail of the first.
  EXPECT_EQ(candidateSeedBlocks(lines), (Items{"PHASE-INJECT: a\nPHASE-INJECT: b\n", "PHASE-INJECT: b\n"}));
  // The first complete candidate is taken, not the longest; with none, the result is std::nullopt
  // rather than an empty text.
  EXPECT_EQ(bestSeedBlock({"PHASE-INJECT:", kComplete, kComplete + "x"}), kComplete);
  EXPECT_EQ(bestSeedBlock({"PHASE-INJECT:"}), std::nullopt);
  EXPECT_EQ(seedReportBlock("  " + kComplete), "  " + kComplete);
}

TEST(SeedReport, SeedReportBlockAgreesWithTheCandidateWalk) {
  // The one-pass pick must equal the spelled-out definition on mixed reports.
  const Items pieces = {"PHASE-INJECT: a", "INNER-REPORTS: b", "PHASE-COALESCE: c", "FINAL: d",
                        "Level-2 seed scenario 2: x", "  PHASE-INJECT: e", "noise"};
  // The standard fixes this generator's sequence, so seed 7 produces the same 3000 reports on
  // every run and platform.
  std::minstd_rand random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string report;
    for (int k = 0; k < 12; ++k) report += pieces[random() % pieces.size()] + "\n";
    const auto lines = blockLines(report);
    // A report without a complete block must give std::nullopt on both sides, so the agreement
    // covers failure as well as choice.
    EXPECT_EQ(seedReportBlock(report), bestSeedBlock(candidateSeedBlocks(lines))) << report;
  }
}

}  // namespace
}  // namespace frobbits
