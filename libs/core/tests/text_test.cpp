#include "corvane/core/text.hpp"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(Text, TrimDropsOnlyTheOuterWhiteSpace) {
  const struct {
    std::string in, trimmed, start;
  } cases[] = {
      {"", "", ""},
      {" \t\n ", "", ""},
      {"\n  a \n\n b  \n", "a \n\n b", "a \n\n b  \n"},
      {"\xC2\xA0x\xE3\x80\x80", "x", "x\xE3\x80\x80"},       // U+00A0 and U+3000 are white space
      {"x\xC2\x85", "x\xC2\x85", "x\xC2\x85"},                 // U+0085 is not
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

TEST(Text, JoinLinesEndsEveryLine) {
  EXPECT_EQ(joinLines({}), "");
  EXPECT_EQ(joinLines({""}), "\n");
  EXPECT_EQ(joinLines({"a", "", "b"}), "a\n\nb\n");
  EXPECT_EQ(joinLines(std::vector<std::string>{"x\r", "y"}), "x\r\ny\n");
}

}  // namespace
}  // namespace corvane
