/*
 * Checks how a raw model answer is reduced to its usable text: reasoning and its markers go, talk
 * before the first format line goes, and white space is trimmed. The helper m turns readable case
 * texts into real markers, and the tests walk tables of input and expected output. The final
 * answer cases cover the combined result; the other tables take the single steps one at a time, so
 * a change in one step shows up by itself.
 */
#include "nvidia/nim_cleanup.hpp"

#include <gtest/gtest.h>

#include "corvane/core/utf8.hpp"

namespace nvidia::nim {
namespace {

// Case texts write the markers as {o} and {c}; the markers never stand whole in a source.
std::string m(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    // Near the end the rest may be shorter than three characters; starts_with is then false and
    // the character is copied as it is.
    if (text.substr(i).starts_with("{o}")) {
      out += thinkOpenMarker();
      i += 3;
    } else if (text.substr(i).starts_with("{c}")) {
      out += thinkCloseMarker();
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

TEST(NimCleanup, MarkersSpellTheTagsTheModelWrites) {
  EXPECT_EQ(thinkOpenMarker(), std::string("<th") + "ink>");
  EXPECT_EQ(thinkCloseMarker(), std::string("</th") + "ink>");
  EXPECT_EQ(emptyThinkBlock(), thinkOpenMarker() + thinkCloseMarker());
  // Seven characters of open marker and eight of close marker, with nothing between them.
  EXPECT_EQ(emptyThinkBlock().size(), 15u);
}

// The results agree with a close marker cut, then the preamble drop, then a trim. For "w{c}\nOkay
// x\nJOB job-1: ok" the cut leaves the last two lines, "Okay x" is no format line and goes, and
// the newline the preamble step adds is trimmed off. Markers match by exact case, so an upper-case
// one is ordinary text.
TEST(NimCleanup, FinalAnswer) {
  const std::string nbsp = "\xC2\xA0";
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      // The four samples of the offline check.
      {"JOB job-1: ok", "JOB job-1: ok"},
      {m("{c}"), ""},
      {m("{o}reasoning{c}\nBRANCH 1: alpha"), "BRANCH 1: alpha"},
      {m("{o}{c}avocado"), "avocado"},
      // Empty and blank answers, the bare marker with white space around it.
      {"", ""},
      {" \n", ""},
      {m("  {c}  "), ""},
      {m("\t{c}\n"), ""},
      {nbsp + m("{c}") + nbsp, ""},
      {std::string("</TH") + "INK>", std::string("</TH") + "INK>"},
      {"\n  JOB job-1: ok  \n", "JOB job-1: ok"},
      {m("{o}{c}"), ""},
      {m("{c}{c}"), ""},
      {m("{o}"), m("{o}")},
      // The last close marker decides, even over text that looks like the answer.
      {m("JOB job-1: ok\n{c}"), ""},
      {m("BRANCH 1: alpha {o}reasoning{c} JOB job-1: ok"), "JOB job-1: ok"},
      // Reasoning lines before the first format line go.
      {"Okay so\nJOB job-1: ok", "JOB job-1: ok"},
      {m("w{c}\nOkay x\nJOB job-1: ok"), "JOB job-1: ok"},
      // An unclosed block stays: its marker line already counts as a format line.
      {m("{o}\nOkay\nJOB job-1: ok"), m("{o}\nOkay\nJOB job-1: ok")},
      // Reasoning only: nothing is a format line, so the answer is kept, trimmed.
      {"Okay\nThe user wants", "Okay\nThe user wants"},
  };
  for (const auto& c : cases) EXPECT_EQ(finalAnswer(c.in), c.out) << ::testing::PrintToString(c.in);
}

// An empty marker is refused, even for an empty text. Without the marker the text comes back
// untouched, blanks included; with it, what follows the last occurrence comes back trimmed.
TEST(NimCleanup, CloseMarkerCut) {
  EXPECT_FALSE(stripAfterCloseMarker("", "abc").ok());
  EXPECT_FALSE(stripAfterCloseMarker("", "").ok());
  const std::string close = thinkCloseMarker();
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {" \tno marker\n ", " \tno marker\n "},
      {m("{c}"), ""},
      {m("reasoning{c}"), ""},
      {m("r{c}answer here "), "answer here"},
      {m("r{c} \n\t\xC2\xA0\xE3\x80\x80"), ""},
      {m("r{c}\n\nline one\n\nline two\n"), "line one\n\nline two"},
      {m("a{c}JOB x\n{c}b"), "b"},
      {m("{o}reasoning"), m("{o}reasoning")},
      {std::string("r</THINK>a ") + "</ think>b" + "</think" + "c", std::string("r</THINK>a ") + "</ think>b" + "</think" + "c"},
      {m("{c}\xE2\x80\x8B" "x"), "\xE2\x80\x8B" "x"},   // U+200B is no white space
      {m("{c}\xEF\xBB\xBF" "x"), "\xEF\xBB\xBF" "x"},   // nor is U+FEFF
      {m("{c} \xC3\xA9\xF0\x9F\x98\x80 "), "\xC3\xA9\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    const auto r = stripAfterCloseMarker(close, c.in);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, c.out) << ::testing::PrintToString(c.in);
  }
}

// A line counts if, once trimmed, it has at most 120 characters and does not begin with "Okay" or
// "The user". Characters are code points, not bytes: 120 two-byte letters pass, and a four-byte
// emoji plus 119 letters is still 120.
TEST(NimCleanup, FormatLine) {
  const std::string e = "\xC3\xA9";
  std::string e120, e121;
  for (int i = 0; i < 120; ++i) e120 += e;
  e121 = e120 + e;
  // Far over the limit, so that only the exact start "JOB " or "BRANCH " can let the line pass; a
  // tab or lower case does not.
  const std::string long300(300, 'x');
  const struct {
    std::string line;
    bool format;
  } cases[] = {
      {"", false},
      {" \t\r", false},
      {e120, true},
      {e121, false},
      {std::string(120, 'a'), true},
      {std::string(121, 'a'), false},
      {"  " + std::string(120, 'a') + "  ", true},
      {"JOB " + long300, true},
      {"BRANCH " + long300, true},
      {"JOB\t" + long300, false},
      {"job " + long300, false},
      {"JOB", true},
      {"BRANCH  ", true},
      {"job x", true},
      {"JOB Okay", true},
      {"\xC2\xA0JOB job-1: ok", true},
      {"JOB job-1: ok\r", true},
      {"Okay", false},
      {"Okay, so", false},
      {"Okayish", false},
      {"  Okay", false},
      {"okay", true},
      {"The user", false},
      {"The users", false},
      {"The  user", true},
      {"The\xC2\xA0user", true},
      {"the user", true},
      {"\xEF\xBB\xBFOkay", true},
      {"\xF0\x9F\x98\x80" + std::string(119, 'a'), true},
      {"\xF0\x9F\x98\x80" + std::string(120, 'a'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isFormatLine(c.line), c.format) << ::testing::PrintToString(c.line);
}

// If no line is a format line the text comes back byte for byte. Otherwise output starts at the
// first format line, later lines stay even if they look like reasoning, and a last line without a
// newline gains one.
TEST(NimCleanup, ReasoningPreamble) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"\n\n", "\n\n"},
      {"The user asks\nOkay", "The user asks\nOkay"},
      {"The user asks\nOkay\n", "The user asks\nOkay\n"},
      {"JOB a", "JOB a\n"},
      {"JOB a\n", "JOB a\n"},
      {"JOB a\n\n\n", "JOB a\n\n\n"},
      {"Okay\r\nJOB a\r\n", "JOB a\r\n"},
      {"Okay\n\nBRANCH 1: alpha\nJOB job-1: ok", "BRANCH 1: alpha\nJOB job-1: ok\n"},
      {"Okay\nJOB a\nOkay more\n\nb", "JOB a\nOkay more\n\nb\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(dropReasoningPreamble(c.in), c.out) << ::testing::PrintToString(c.in);
}

// Each removal runs from the first open marker to the first close marker after it, so
// "{o}A{o}B{c}C{c}D" leaves "C{c}D". An open marker with no close after it stays, as does the
// white space around a removed block.
TEST(NimCleanup, ThinkFences) {
  const std::string open = thinkOpenMarker();
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {m("A{c}B"), m("A{c}B")},
      {m("{o}x{c}"), ""},
      {m("{o}{c}"), ""},
      {m("A \n{o}x{c}\n C"), "A \n\n C"},
      {m("a {o}x{c} b"), "a  b"},
      {m("{o}x{c} after "), " after "},
      {m(" before {o}x{c}"), " before "},
      {m("A{o}1{c}X{o}2{c}C"), "AXC"},
      {m("A{o}B"), m("A{o}B")},
      {m("A{o}1{c}X{o}B"), m("AX{o}B")},
      {m("{o}A{o}B{c}C{c}D"), m("C{c}D")},
      {m("A{o}B{o}C{c}D"), "AD"},
      {m("A{c}B{o}x{c}C"), m("A{c}BC")},
      {m("A{c}B{o}C"), m("A{c}B{o}C")},
      {std::string("<THINK>x</THINK> < think>y</ think>"), std::string("<THINK>x</THINK> < think>y</ think>")},
      // A marker formed across the join is found by the next pass.
      {open.substr(0, 4) + m("{o}x{c}") + open.substr(4) + m("B{c}C"), "C"},
      {open.substr(0, 1) + m("{o}x{c}") + open.substr(1) + m("B{c}C"), "C"},
      {open.substr(0, 6) + m("{o}x{c}") + open.substr(6) + m("B{c}C"), "C"},
      {open.substr(0, 4) + m("{o}x{c}") + open.substr(4) + "B", open + "B"},
  };
  for (const auto& c : cases) EXPECT_EQ(stripThinkFences(c.in), c.out) << ::testing::PrintToString(c.in);
}

// One empty block at the start is removed, and the rest is then trimmed. If the block is absent,
// not at the start or has a space inside, the text keeps even its outer blanks.
TEST(NimCleanup, EmptyThinkPrefix) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {" \n ", " \n "},
      {m("{o}{c}"), ""},
      {m(" {o}{c} "), ""},
      {m("{o}{c}word"), "word"},
      {m("\n\n{o}{c}\nJOB a  "), "JOB a"},
      {"  x  ", "  x  "},
      {m("{o}{c}{o}{c}w"), m("{o}{c}w")},
      {m("{o} {c}x"), m("{o} {c}x")},
      {m("{o}\n{c}x"), m("{o}\n{c}x")},
      {std::string("<THINK></THINK>x"), std::string("<THINK></THINK>x")},
      {m("a{o}{c}"), m("a{o}{c}")},
      {m("\xE3\x80\x80{o}{c}\xC2\xA0x"), "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(stripEmptyThinkPrefix(c.in), c.out) << ::testing::PrintToString(c.in);
}

}  // namespace
}  // namespace nvidia::nim
