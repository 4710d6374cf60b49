/*
 * Checks the readers of quoted text and character literals: which escapes they decode, which
 * literals they refuse and where they stop. Results are compared as UTF-8 bytes for texts and as
 * code points for characters. The last test feeds the output of textform::show back through the
 * reader, so printer and reader must agree on the escapes.
 */
#include "corvane/core/literal.hpp"

#include <gtest/gtest.h>

#include "corvane/core/textform.hpp"
#include "corvane/core/utf8.hpp"

namespace corvane::literal {
namespace {

// A numeric escape takes all the digits that follow, and \& ends it without adding a character:
// "\1234\&5" is U+04D2 and then 5. In the same way \SO\&H keeps SO and H apart, where \SOH is the
// single character 1. A backslash, white space and a second backslash vanish altogether.
TEST(LiteralReader, TextEscapes) {
  const struct {
    std::string literal;
    std::string text;
  } cases[] = {
      {R"("")", ""},
      {R"("abc")", "abc"},
      {R"("\1234\&5")", "\xD3\x92" "5"},
      {R"("\SOH")", "\x01"},
      {R"("\SO\&H")", "\x0EH"},
      {R"("\SOHH")", "\x01H"},
      {R"("\^A")", "\x01"},
      {R"("\^@\^[\^\\^]\^^\^_")", std::string("\0\x1B\x1C\x1D\x1E\x1F", 6)},
      {R"("\x41")", "A"},
      {R"("\o101")", "A"},
      {R"("\x4a\x4A")", "JJ"},
      {R"("\65\&6")", "A6"},
      {R"("a\    \b")", "ab"},
      {"\"a\\\n\t \\b\"", "ab"},
      {R"("\a\b\f\n\r\t\v")", "\a\b\f\n\r\t\v"},
      {R"("\\\"\'")", "\\\"'"},
      {R"("\NUL\DEL\SP\ESC\EM\US")", std::string("\0\x7F \x1B\x19\x1F", 6)},
      {R"("\1114111")", "\xF4\x8F\xBF\xBF"},
      {R"("\0000000000065")", "A"},
      {"\"raw\ttab\nline \xC3\xA9 '\"", "raw\ttab\nline \xC3\xA9 '"},
      {R"("\233\&1")", "\xC3\xA9" "1"},
  };
  for (const auto& c : cases) {
    const auto r = readTextLiteral(c.literal, 0);
    ASSERT_TRUE(r) << c.literal;
    EXPECT_EQ(r->text, c.text) << c.literal;
    // The end lies just past the closing quote, so here it equals the literal's length.
    EXPECT_EQ(r->end, c.literal.size()) << c.literal;
  }
}

// 1114112 is 0x110000, one past the largest code point, whereas 1114111 is accepted in the table
// above.
TEST(LiteralReader, TextFailures) {
  const char* cases[] = {
      R"("abc)",       R"("\q")",     R"("\1114112")", R"("\x110000")", R"("\o")",   R"("\x")",
      R"("\X41")",     R"("\O101")",  R"("\^a")",      R"("\^")",       R"("\S")",   R"("a\ b")",
      R"("\)",         R"(abc")",     "",
  };
  for (const char* c : cases) EXPECT_FALSE(readTextLiteral(c, 0)) << c;
  // A long numeric escape fails as soon as it passes the largest code point.
  EXPECT_FALSE(readTextLiteral("\"\\" + std::string(10000, '1') + "\"", 0));
  // SOH is taken only when the H is there: \SOX is SO then X.
  EXPECT_EQ(readTextLiteral(R"("\SOX")", 0).value_or(TextLiteral{}).text, "\x0EX");
}

TEST(LiteralReader, CapitalBasesMode) {
  EXPECT_EQ(readTextLiteral(R"("\X41\O101")", 0, EscapeMode::CapitalBases)->text, "AA");
  EXPECT_FALSE(readTextLiteral(R"("\X41")", 0, EscapeMode::Standard));
  EXPECT_EQ(readCharLiteral(R"('\X41')", 0, EscapeMode::CapitalBases)->codePoint, U'A');
}

// Exactly one character must result, so \& and a gap, which add none, are refused.
TEST(LiteralReader, CharLiterals) {
  const struct {
    std::string literal;
    std::optional<char32_t> cp;
  } cases[] = {
      {"'a'", U'a'},      {R"('\'')", U'\''},   {R"('"')", U'"'},  {R"('\n')", U'\n'},
      {R"('\SOH')", 1},   {"'\xC3\xA9'", 233},  {R"('\233')", 233}, {"''", std::nullopt},
      {"'''", std::nullopt}, {R"('\&')", std::nullopt}, {R"('\ \')", std::nullopt}, {"'ab'", std::nullopt},
      {"'a", std::nullopt},  {R"('\q')", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto r = readCharLiteral(c.literal, 0);
    EXPECT_EQ(r.has_value(), c.cp.has_value()) << c.literal;
    // EXPECT lets the loop go on after a mismatch, so both optionals are tested before they are
    // read.
    if (r && c.cp) {
      EXPECT_EQ(r->codePoint, *c.cp) << c.literal;
      EXPECT_EQ(r->end, c.literal.size());
    }
  }
}

TEST(LiteralReader, ReadsBackEveryPrintedText) {
  std::u32string all;
  for (char32_t cp = 0; cp < 300; ++cp) all.push_back(cp);
  // Adds the pairs that need a separator when printed: SO before H, and a numeric escape before a
  // digit. Without \&, U+00E9 and 1 would read back as \2331.
  all += U"H\x0EH\x0E" U"1\xE9" U"1\x1F600" U"9\x10FFFF";
  std::string text;
  for (char32_t cp : all) utf8::append(text, cp);
  const std::string shown = textform::show(text);
  const auto r = readTextLiteral(shown, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, text);
  EXPECT_EQ(r->end, shown.size());
}

}  // namespace
}  // namespace corvane::literal
