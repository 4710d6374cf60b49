/*
 * Pins the system header text for each variant, the two separate spellings of a variant, and the
 * layout of the prompt that asks for a compile fix. Header checks measure the generated text by
 * characters, lines and line lengths, so an edit to the wording shows up as a changed number.
 * Prompt checks compare whole strings and the place where long input is cut. Lengths are counted
 * in characters where a cap or a header size is concerned, not in bytes.
 */
#include "frobbit/header.hpp"

#include <gtest/gtest.h>

#include "text_counts.hpp"

#include <algorithm>

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"

namespace frobbit {
namespace {

using corvane::testing::occurrences;

TEST(SystemHeader, SizesAndShapeOfEachVariant) {
  const struct {
    HeaderVariant variant;
    std::size_t characters, lineFeeds, backslashN;
  } cases[] = {
      {HeaderVariant::PatchFirst, 2101, 31, 6},
      {HeaderVariant::Triage, 1610, 26, 5},
      {HeaderVariant::RiruvaveVizoz, 1570, 26, 5},
  };
  for (const auto& c : cases) {
    const std::string header = frobbitSystemHeaderFor(c.variant);
    SCOPED_TRACE(corvane::textform::show(c.variant));
    EXPECT_EQ(corvane::utf8::count(header), c.characters);
    // std::count returns a signed number, hence the cast of the unsigned table value.
    EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), static_cast<long>(c.lineFeeds));
    // This counts a backslash followed by the letter n as visible text, not real line feeds.
    EXPECT_EQ(occurrences(header, "\\n"), c.backslashN);
    EXPECT_EQ(header.find_first_of("\r\t"), std::string::npos);
    const auto lines = corvane::lineFeedLines(header);
    std::vector<std::size_t> empty;
    // Numbers are stored from 1. The final line feed yields no extra empty entry, otherwise a
    // third number would appear in the list.
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].empty()) empty.push_back(i + 1);
    EXPECT_EQ(empty, (std::vector<std::size_t>{3, 15}));
    const std::size_t memberLengths[] = {36, 20, 33, 34, 43, 89};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(lines[6 + i].size(), memberLengths[i]) << "line " << 7 + i;
    EXPECT_EQ(lines[1], headerAim(c.variant));
    const std::string_view rule = headerRule(c.variant);
    // The rule carries no line feed of its own; the header adds exactly one after it.
    EXPECT_FALSE(rule.ends_with('\n'));
    EXPECT_TRUE(header.ends_with(std::string(rule) + "\n"));
    EXPECT_FALSE(header.ends_with("\n\n"));
  }
  EXPECT_EQ(frobbitSystemHeader(), frobbitSystemHeaderFor(HeaderVariant::Triage));
  EXPECT_EQ(frobbitSystemHeaderFor(defaultHeaderVariant), frobbitSystemHeaderFor(HeaderVariant::Triage));
}

// The hyphenated names are matched exactly, so a single surrounding space is refused. The display
// forms tolerate outer spaces and balanced parentheses. No text in the table is accepted by both
// readers.
TEST(SystemHeader, NamesAndDisplayFormsNeverMix) {
  EXPECT_EQ(headerVariantNames(), (std::vector<std::string>{"patch-first", "triage", "location-scout"}));
  EXPECT_EQ(corvane::textform::show(HeaderVariant::PatchFirst), "PatchFirst");
  const struct {
    const char* text;
    std::optional<HeaderVariant> byName, byDisplayForm;
  } cases[] = {
      {"location-scout", HeaderVariant::RiruvaveVizoz, std::nullopt},
      {"patch-first", HeaderVariant::PatchFirst, std::nullopt},
      {"triage", HeaderVariant::Triage, std::nullopt},
      {"RiruvaveVizoz", std::nullopt, HeaderVariant::RiruvaveVizoz},
      {"  RiruvaveVizoz  ", std::nullopt, HeaderVariant::RiruvaveVizoz},
      {"(Triage)", std::nullopt, HeaderVariant::Triage},
      {"((PatchFirst))", std::nullopt, HeaderVariant::PatchFirst},
      {" triage", std::nullopt, std::nullopt},
      {"triage ", std::nullopt, std::nullopt},
      {"Triage", std::nullopt, HeaderVariant::Triage},
      {"TriageX", std::nullopt, std::nullopt},
      {"(Triage", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseHeaderVariant(c.text), c.byName) << c.text;
    EXPECT_EQ(readHeaderVariant(c.text), c.byDisplayForm) << c.text;
  }
  EXPECT_EQ(readHeaderVariants("[PatchFirst,Triage]"),
            (std::vector<HeaderVariant>{HeaderVariant::PatchFirst, HeaderVariant::Triage}));
  // One element that is not a display form makes the whole list fail.
  EXPECT_EQ(readHeaderVariants("[patch-first]"), std::nullopt);
}

TEST(FixPrompt, TrimLongCutsAfterTheCapInCharacters) {
  const std::string four = "\xF0\x9F\x98\x80";
  std::string exact;
  // Four bytes per character make this text four times the cap in bytes, yet it must pass uncut.
  for (std::size_t i = 0; i < kPromptCap; ++i) exact += four;
  EXPECT_EQ(trimLong(exact), exact);
  const std::string cut = trimLong(exact + "x");
  EXPECT_EQ(cut, exact + "\n...<truncated>");
  // The marker with its leading line feed is 15 characters, so a cap of 12000 gives 12015.
  EXPECT_EQ(corvane::utf8::count(cut), 12015u);
}

TEST(FixPrompt, LinesAndBlocks) {
  EXPECT_EQ(buildFixPrompt("out", {}),
            "Compilation failed. Propose a minimal patch to fix it.\n\nCompiler output:\nout\n\nRelevant sources:\n");
  EXPECT_TRUE(buildFixPrompt("", {}).ends_with("Compiler output:\n\n\nRelevant sources:\n"));
  // A line feed is added after the source whether or not it ends in one, so A.hs shows a blank
  // line before its closing fence and B.hs does not.
  EXPECT_EQ(buildFixPrompt("o", {{"src/A.hs", "module A where\n"}, {"B.hs", "b"}}),
            "Compilation failed. Propose a minimal patch to fix it.\n\nCompiler output:\no\n\nRelevant sources:\n"
            "--- FILE: src/A.hs\n```hs\nmodule A where\n\n```\n\n"
            "--- FILE: B.hs\n```hs\nb\n```\n\n");
  // Compiler output and each source are cut separately, so a long output takes no room from the
  // sources.
  const std::string output(20000, 'e');
  EXPECT_TRUE(buildFixPrompt(output, {}).ends_with(std::string(kPromptCap, 'e') +
                                                   "\n...<truncated>\n\nRelevant sources:\n"));
  const std::string source(kPromptCap, 's');
  // Entry 2 is the source text, after the file line and the opening fence.
  EXPECT_EQ(formatSource({"A.hs", source})[2], source);
  EXPECT_EQ(formatSource({"A.hs", source + "s"})[2], source + "\n...<truncated>");
}

}  // namespace
}  // namespace frobbit
