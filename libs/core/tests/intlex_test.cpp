/*
 * Fixes the grammar and the range rules of readInteger for the modes Exact, Wrapping, Decimal,
 * FlagCount and LedgerInteger, one table row per text, with an empty optional for a refusal. The
 * modes differ in three things: white space after the number, prefixes and parentheses, and what
 * happens beyond 64 bits. The last tests cover very long input and scanUnsignedLiteral, which
 * reads digits from a given position and reports where it stopped.
 */
#include "corvane/core/intlex.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::intlex {
namespace {

constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();

// One text with its result in two modes. They differ in the rows with white space after the number
// and in those outside the signed 64-bit range.
struct Case {
  const char* text;
  std::optional<std::int64_t> exact;
  std::optional<std::int64_t> wrapping;
};

// Wrapping keeps the low 64 bits and reads them as signed: 18446744073709551619 is 2^64 + 3 and
// gives 3, 9223372036854775808 is 2^63 and gives kMin. A minus sign may stand inside parentheses,
// even with a space after it, but not before them. The no-break space and the 4 are separate
// string literals because a hex escape would otherwise take in the 4 as another digit.
TEST(IntLex, ModesTable) {
  const Case cases[] = {
      {"4", 4, 4},
      {"0004", 4, 4},
      {" 4", 4, 4},
      {"\t\xC2\xA0" "4", 4, 4},  // tab and no-break space before
      {"4 ", std::nullopt, 4},
      {"4\r", std::nullopt, 4},
      {"4\xE3\x80\x80", std::nullopt, 4},  // U+3000 after
      {"4\xC2\x85", std::nullopt, std::nullopt},  // U+0085 is not white space
      {"(4)", 4, 4},
      {"( 4 )", 4, 4},
      {"((4))", 4, 4},
      {" ( ( 4 ) )", 4, 4},
      {"(4) ", std::nullopt, 4},
      {"(4", std::nullopt, std::nullopt},
      {"4)", std::nullopt, std::nullopt},
      {"((4)", std::nullopt, std::nullopt},
      {"-2", -2, -2},
      {"- 2", -2, -2},
      {"(-2)", -2, -2},
      {"( - 2 )", -2, -2},
      {"-(2)", std::nullopt, std::nullopt},
      {"--2", std::nullopt, std::nullopt},
      {"+5", std::nullopt, std::nullopt},
      {"0x4", 4, 4},
      {"0X1f", 31, 31},
      {"0o17", 15, 15},
      {"0O7", 7, 7},
      {"0x", std::nullopt, std::nullopt},
      {"0xg", std::nullopt, std::nullopt},
      {"0o8", std::nullopt, std::nullopt},
      {"0b1", std::nullopt, std::nullopt},
      {"2.5", std::nullopt, std::nullopt},
      {"1e3", std::nullopt, std::nullopt},
      {"1_000", std::nullopt, std::nullopt},
      {"3x", std::nullopt, std::nullopt},
      {"7 x", std::nullopt, std::nullopt},
      {"1 2", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"   ", std::nullopt, std::nullopt},
      {"()", std::nullopt, std::nullopt},
      {"\xD9\xA3", std::nullopt, std::nullopt},  // ARABIC-INDIC DIGIT THREE is no ASCII digit
      {"9223372036854775807", kMax, kMax},
      {"9223372036854775808", std::nullopt, kMin},
      {"-9223372036854775808", kMin, kMin},
      {"-9223372036854775809", std::nullopt, kMax},
      {"18446744073709551619", std::nullopt, 3},
      {"0x7fffffffffffffff", kMax, kMax},
      {"0xffffffffffffffff", std::nullopt, -1},
      {"0x10000000000000005", std::nullopt, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readInteger(c.text, IntMode::Exact), c.exact) << '"' << c.text << '"';
    EXPECT_EQ(readInteger(c.text, IntMode::Wrapping), c.wrapping) << '"' << c.text << '"';
  }
}

// The narrowest grammar here: plain decimal digits with an optional minus, which a space may
// follow. Prefixes, parentheses and trailing blanks are refused, and so is a value outside 64
// bits.
TEST(IntLex, DecimalModeTable) {
  const struct {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"12", 12},          {"007", 7},         {"-1", -1},          {"- 4", -4},
      {"0", 0},            {"0x10", std::nullopt}, {"0o7", std::nullopt}, {"(4)", std::nullopt},
      {"+5", std::nullopt}, {"3 # c", std::nullopt}, {"3 ", std::nullopt}, {"1.0", std::nullopt},
      {"", std::nullopt},  {"-", std::nullopt}, {"9223372036854775807", kMax},
      {"9223372036854775808", std::nullopt},   {"-9223372036854775808", kMin},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(readInteger(c.text, IntMode::Decimal), c.value) << '"' << c.text << '"';
}

// Combines two rules of the first table: white space may follow the number, as in Wrapping, but a
// number that doesn't fit in 64 bits is refused, as in Exact.
TEST(IntLex, FlagCountModeTable) {
  const struct {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"3", 3},     {" ( 7 ) ", 7},        {"-4", -4},           {"- 4", -4},          {"0x10", 16},
      {"0O10", 8},  {"3\r", 3},           {"+5", std::nullopt}, {"2.5", std::nullopt}, {"7 x", std::nullopt},
      {"abc", std::nullopt}, {"", std::nullopt}, {"9223372036854775807", kMax},
      {"9223372036854775808", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(readInteger(c.text, IntMode::FlagCount), c.value) << '"' << c.text << '"';
}

TEST(IntLex, LedgerIntegerModeTable) {
  // Leading white space only, as Exact; beyond 64 bits it wraps, as Wrapping.
  const struct {
    // The sign applies to the wrapped value too: 18446744073709551617 is 2^64 + 1 and gives 1, its
    // negative gives -1.
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {" 7", 7},           {"\xC2\xA0" "7", 7}, {"( -7 )", -7},        {"0x1F", 31},
      {"7 ", std::nullopt}, {"7\r", std::nullopt}, {"(7) ", std::nullopt}, {"-(7)", std::nullopt},
      {"9223372036854775808", kMin},                {"18446744073709551617", 1},
      {"-18446744073709551617", -1},                {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(readInteger(c.text, IntMode::LedgerInteger), c.value) << '"' << c.text << '"';
}

TEST(IntLex, DeepParenthesesAndLongDigitRuns) {
  // A reader that called itself for each parenthesis would need 100000 nested calls here and could
  // run out of stack.
  const std::string deep = std::string(100000, '(') + "7" + std::string(100000, ')');
  EXPECT_EQ(readInteger(deep, IntMode::Exact), 7);
  const std::string digits(10000, '9');
  EXPECT_EQ(readInteger(digits, IntMode::Exact), std::nullopt);
  // Only the presence of a value is checked; which number 10000 nines wrap to is left open.
  EXPECT_TRUE(readInteger(digits, IntMode::Wrapping).has_value());
}

TEST(IntLex, ScanStopsAtTheFirstNonDigit) {
  // The end is an index into the whole text, not a count of digits: starting at 1, the two digits
  // 12 end at 3.
  const auto lit = scanUnsignedLiteral("x12ab", 1);
  ASSERT_TRUE(lit);
  EXPECT_EQ(lit->wrapped, 12u);
  EXPECT_EQ(lit->end, 3u);
  // With no hex digit after 0x, the scan falls back to the plain 0 and stops at the x.
  const auto zero = scanUnsignedLiteral("0xz", 0);
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->wrapped, 0u);
  EXPECT_EQ(zero->end, 1u);
  // A sign is no part of an unsigned literal, so the caller has to deal with it before scanning.
  EXPECT_FALSE(scanUnsignedLiteral("-1", 0));
}

}  // namespace
}  // namespace corvane::intlex
