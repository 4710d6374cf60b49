#include "corvane/core/utf8.hpp"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(Utf8, CountAndCutByCodePoints) {
  const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z";  // a, é, 😀 (four bytes), z
  EXPECT_EQ(utf8::count(text), 4u);
  EXPECT_EQ(utf8::take(text, 3), "a\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(utf8::take(text, 2), "a\xC3\xA9");
  EXPECT_EQ(utf8::drop(text, 2), "\xF0\x9F\x98\x80z");
  EXPECT_EQ(utf8::take(text, 99), text);
  EXPECT_EQ(utf8::drop(text, 99), "");
  EXPECT_EQ(utf8::decode(text), (std::u32string{U'a', 0xE9, 0x1F600, U'z'}));
}

TEST(Utf8, InvalidBytesDecodeToReplacement) {
  const struct {
    std::string bytes;
    std::u32string cps;
  } cases[] = {
      {"\x80", {0xFFFD}},                       // lone continuation byte
      {"a\xFF" "b", {U'a', 0xFFFD, U'b'}},      // byte never valid in UTF-8
      {"\xC3", {0xFFFD}},                       // truncated two-byte sequence
      {"\xF0\x9F\x98", {0xFFFD}},               // truncated four-byte sequence
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},           // overlong encoding
      {"\xED\xA0\x80", {0xFFFD}},               // surrogate
      {"\xE2\x82x", {0xFFFD, U'x'}},            // sequence broken by an ASCII byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::decode(c.bytes), c.cps) << c.bytes;
    EXPECT_EQ(utf8::count(c.bytes), c.cps.size());
    EXPECT_TRUE(utf8::isValid(utf8::sanitize(c.bytes)));
  }
  EXPECT_EQ(utf8::take("\x80\x80x", 2), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, EncodeRoundTrip) {
  const std::u32string cps = {0, U'A', 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF};
  EXPECT_EQ(utf8::decode(utf8::encode(cps)), cps);
  EXPECT_TRUE(utf8::isValid("\xEF\xBF\xBD"));
}

TEST(Unicode, CategoriesAndCase) {
  EXPECT_TRUE(unicode::isSpace(' '));
  EXPECT_TRUE(unicode::isSpace('\t'));
  EXPECT_TRUE(unicode::isSpace(0xA0));
  EXPECT_TRUE(unicode::isSpace(0x3000));
  EXPECT_FALSE(unicode::isSpace(0x200B));
  EXPECT_FALSE(unicode::isSpace('x'));
  EXPECT_FALSE(unicode::isSpace(0x2028));  // ICU's White_Space holds it; ours does not
  EXPECT_FALSE(unicode::isSpace(0x85));
  EXPECT_TRUE(unicode::isLetter(0xE9));
  EXPECT_TRUE(unicode::isNumber(0x0663));  // Arabic-Indic three
  EXPECT_TRUE(unicode::isNumber(0x00BD));  // one half
  EXPECT_FALSE(unicode::isLetter('1'));
  EXPECT_EQ(unicode::toLower(0xC9), 0xE9u);
  EXPECT_EQ(unicode::toLower("\xC3\x89T\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(unicode::toUpper("abc"), "ABC");
}

}  // namespace
}  // namespace corvane

#include "corvane/core/words.hpp"

namespace corvane {
namespace {

TEST(Words, SplitAtTheWhiteSpaceTest) {
  EXPECT_EQ(splitWords("  a\tb\xE3\x80\x80" "c  "), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(splitWords("").empty());
  EXPECT_TRUE(splitWords(" \n\xC2\xA0").empty());
  // U+2028 is Unicode white space but not a word separator here.
  EXPECT_EQ(splitWords("a\xE2\x80\xA8" "b"), (std::vector<std::string>{"a\xE2\x80\xA8" "b"}));
  for (char32_t cp : {0x85, 0x2028, 0x2029, 0x200B}) EXPECT_FALSE(unicode::isSpace(cp)) << static_cast<int>(cp);
  for (char32_t cp : {0x09, 0x0D, 0x20, 0xA0, 0x1680, 0x2000, 0x200A, 0x202F, 0x205F, 0x3000})
    EXPECT_TRUE(unicode::isSpace(cp)) << static_cast<int>(cp);
}

}  // namespace
}  // namespace corvane

// A lone surrogate is no character and becomes U+FFFD, unless the caller keeps it: then its
// three-byte form decodes and encodes as the code point itself.
TEST(Utf8, SurrogatesReplacedOrKept) {
  const std::string form = "\xED\xA0\xBD";  // U+D83D
  std::size_t pos = 0;
  EXPECT_EQ(corvane::utf8::next(form, pos), corvane::utf8::kReplacement);
  EXPECT_EQ(pos, 3u);
  pos = 0;
  EXPECT_EQ(corvane::utf8::next(form, pos, corvane::utf8::Surrogates::Keep), char32_t{0xD83D});
  EXPECT_EQ(pos, 3u);
  std::string out;
  corvane::utf8::append(out, 0xDE00);
  EXPECT_EQ(out, "\xEF\xBF\xBD");
  out.clear();
  corvane::utf8::append(out, 0xDE00, corvane::utf8::Surrogates::Keep);
  EXPECT_EQ(out, "\xED\xB8\x80");
  // Overlong and out-of-range forms stay replaced in either mode.
  for (const std::string& bad : {std::string("\xE0\x80\x80"), std::string("\xF4\x90\x80\x80")}) {
    pos = 0;
    EXPECT_EQ(corvane::utf8::next(bad, pos, corvane::utf8::Surrogates::Keep), corvane::utf8::kReplacement);
  }
}
