#include "corvane/core/text.hpp"

#include <gtest/gtest.h>

#include "corvane/core/unquote.hpp"
#include "corvane/core/utf8.hpp"

namespace corvane {
namespace {

TEST(Text, TrimDropsOnlyTheOuterWhiteSpace) {
  const struct {
    std::string in, trimmed, start;
  } cases[] = {
      {"", "", ""},
      {" \t\n ", "", ""},
      {"\n  a \n\n b  \n", "a \n\n b", "a \n\n b  \n"},
      {"\xC2\xA0x\xE3\x80\x80", "x", "x\xE3\x80\x80"},  // U+00A0 and U+3000 are white space
      {"x\xC2\x85", "x\xC2\x85", "x\xC2\x85"},          // U+0085 is not
      {"\xE2\x80\xA8x\xE2\x80\x8B", "\xE2\x80\xA8x\xE2\x80\x8B", "\xE2\x80\xA8x\xE2\x80\x8B"},  // U+2028, U+200B
      {"\r\nab\rc\r\n", "ab\rc", "ab\rc\r\n"},
      {"  a  ", "a", "a  "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim(c.in), c.trimmed) << c.in;
    EXPECT_EQ(trimStartView(c.in), c.start) << c.in;
  }
  EXPECT_EQ(trimEndView("  a \t\n"), "  a");
}

TEST(Text, LinesEndAtLineFeedsOnly) {
  const struct {
    std::string in;
    std::vector<std::string_view> lines;
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\nb\r\n", {"a\r", "b\r"}},
      {"a\rb", {"a\rb"}},
      {"\n\n", {"", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(lineFeedLines(c.in), c.lines) << c.in;
}

TEST(Text, PrefixSubstringJoinAndDropWhileEnd) {
  EXPECT_TRUE(isPrefixOf("", ""));
  EXPECT_FALSE(isPrefixOf("abc", "ab"));
  EXPECT_FALSE(isPrefixOf("A", "a"));
  EXPECT_TRUE(contains("", ""));
  EXPECT_FALSE(contains("x", ""));
  EXPECT_EQ(unlines(std::vector<std::string>{"a\r", "", "b"}), "a\r\n\nb\n");
  EXPECT_EQ(unlines(std::vector<std::string>{}), "");
  EXPECT_EQ(dropWhileEnd([](char32_t c) { return c == U'\u00E9'; }, "a\xC3\xA9\xC3\xA9"), "a");
  EXPECT_EQ(dropWhileEnd([](char32_t) { return true; }, "abc"), "");
  // An invalid byte at the end is a character of its own, not white space.
  EXPECT_EQ(trim(" a\xFF "), "a\xFF");
}

TEST(Text, TruncateWithMarkerCountsCodePoints) {
  const std::string four = "\xF0\x9F\x98\x80";  // one character of four bytes
  std::string exact, over;
  for (int i = 0; i < 9000; ++i) exact += four;
  over = exact + four;
  EXPECT_EQ(truncateWithMarker(exact, 9000), exact);
  EXPECT_EQ(truncateWithMarker(over, 9000), exact + "\n...<truncated>");
  EXPECT_EQ(truncateWithMarker("abc", 2), "ab\n...<truncated>");
  EXPECT_EQ(truncateWithMarker("", 0), "");
}

TEST(Text, JoinLinesEndsEveryLine) {
  EXPECT_EQ(joinLines({}), "");
  EXPECT_EQ(joinLines({""}), "\n");
  EXPECT_EQ(joinLines({"a", "", "b"}), "a\n\nb\n");
  EXPECT_EQ(joinLines(std::vector<std::string>{"x\r", "y"}), "x\r\ny\n");
}

TEST(Text, UnquoteTakesBackExactlyOneLiteral) {
  const struct {
    std::string in, out;
  } cases[] = {
      {R"("abc")", "abc"},
      {R"(("x"))", "x"},
      {" ( ( \"x\" ) ) \n", "x"},
      {R"(['o','k'])", "ok"},
      {R"([ ('o') , 'k' ])", "ok"},
      {R"([])", ""},
      {R"("line one\nline two")", "line one\nline two"},
      {R"("\SOH")", "\x01"},
      {R"("\SO\&H")", "\x0EH"},
      {R"("  inner blanks  ")", "  inner blanks  "},
      {"\"tab\tand\nbreak\"", "tab\tand\nbreak"},  // raw control characters stand for themselves
      // Anything but exactly one literal comes back unchanged.
      {R"("a" "b")", R"("a" "b")"},
      {R"("abc)", R"("abc)"},
      {R"("\q")", R"("\q")"},
      {R"("\1114112")", R"("\1114112")"},
      {R"("x" tail)", R"("x" tail)"},
      {R"(("x")", R"(("x")"},
      {"plain text", "plain text"},
      {"  spaced  ", "  spaced  "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(unquote(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The trim decides bytes below 0x80 by a table and decodes only the others; it must give what
// decoding every code point gives, for every input, bad bytes included. Every text of up to
// four pieces from an alphabet of ASCII and Unicode spaces, letters and broken sequences.
TEST(Text, TrimFastPathEqualsTheDecodingTrim) {
  const auto decodingTrim = [](std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t next = start;
      if (!unicode::isSpace(utf8::next(text, next))) break;
      start = next;
    }
    std::size_t keep = start;
    for (std::size_t pos = start; pos < text.size();)
      if (!unicode::isSpace(utf8::next(text, pos))) keep = pos;
    return text.substr(start, keep - start);
  };
  const std::string pieces[] = {" ",        "\t",       "\r",        "\n",   "\v", "\f", "a",
                                "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\x83", "\xC3\xA9", "\xFF", "\xC2",
                                "\xE3\x80", "\x80",     "\x1C"};
  std::vector<std::string> level{""};
  for (int pieceCount = 0; pieceCount <= 4; ++pieceCount) {
    std::vector<std::string> longer;
    for (const auto& text : level) {
      EXPECT_EQ(trimView(text), decodingTrim(text)) << ::testing::PrintToString(text);
      for (const auto& p : pieces) longer.push_back(text + p);
    }
    level = std::move(longer);
  }
}

}  // namespace
}  // namespace corvane
