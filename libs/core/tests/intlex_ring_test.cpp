/*
 * Tables of texts and expected integers for the modes BranchIndex, RingCount and SalienceScore,
 * which must match the whole text, and for QualityScore, read as a prefix that hands back what
 * follows the number. An empty optional stands for a refused text. Each row prints its text in
 * quotes on a mismatch, so that blanks and control characters can be placed.
 */
#include <gtest/gtest.h>

#include <limits>

#include "corvane/core/intlex.hpp"

namespace corvane::intlex {
namespace {

constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::nullopt_t none = std::nullopt;

TEST(IntLexRing, WholeTextModes) {
  // The columns part in two places. White space after the number is taken by SalienceScore alone,
  // and a number beyond 64 bits is refused by BranchIndex but held at kMin or kMax by the other
  // two.
  const struct {
    const char* text;
    std::optional<std::int64_t> branch, count, salience;
  } cases[] = {
      {"7", 7, 7, 7},
      {"  007", 7, 7, 7},
      {"0x1F", 31, 31, 31},
      {"0o17", 15, 15, 15},
      {"( 2 )", 2, 2, 2},
      {"- 3", -3, -3, -3},
      {"7 ", none, none, 7},
      {"7\r", none, none, 7},
      {"(7) \t", none, none, 7},
      {"+1", none, none, none},
      {"7.5", none, none, none},
      {"7e1", none, none, none},
      {"7.", none, none, none},
      {"7/10", none, none, none},
      {"7 out of 10", none, none, none},
      {"seven", none, none, none},
      {"", none, none, none},
      {"9223372036854775807", kMax, kMax, kMax},
      {"18446744073709551617", none, kMax, kMax},  // twenty digits: never wrapped to 1
      {"-18446744073709551617", none, kMin, kMin},
      {"99999999999999999999", none, kMax, kMax},
      {"-9223372036854775808", kMin, kMin, kMin},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readInteger(c.text, IntMode::BranchIndex), c.branch) << '"' << c.text << '"';
    EXPECT_EQ(readInteger(c.text, IntMode::RingCount), c.count) << '"' << c.text << '"';
    EXPECT_EQ(readInteger(c.text, IntMode::SalienceScore), c.salience) << '"' << c.text << '"';
  }
}

TEST(IntLexRing, PrefixHandsBackTheRest) {
  // A point or an exponent counts as part of the number only when a digit completes it: "7.5" and
  // "7e1" are refused, while "7. done" and "7e+x" give 7 and leave the rest. In "0x1e5" the e is a
  // hex digit, so the value is 485. Refused rows leave rest empty because it isn't compared.
  const struct {
    const char* text;
    std::optional<std::int64_t> value;
    const char* rest;
  } cases[] = {
      {"7 clear names", 7, " clear names"},
      {"  7", 7, ""},
      {"(8) fine", 8, " fine"},
      {"( 8 )x", 8, "x"},
      {"7/10 word", 7, "/10 word"},
      {"-3 bad", -3, " bad"},
      {"12", 12, ""},
      {"7. done", 7, ". done"},
      {"7e", 7, "e"},
      {"7e+x", 7, "e+x"},
      {"0x1e5 hex", 0x1e5, " hex"},
      {"7.5 half", none, ""},
      {"7e1", none, ""},
      {"7E-2", none, ""},
      {"(7.5)", none, ""},
      {"+7", none, ""},
      {"word 7", none, ""},
      {"(8 fine", none, ""},
      {"99999999999999999999 big", kMax, " big"},
  };
  for (const auto& c : cases) {
    const auto prefix = readIntegerPrefix(c.text, IntMode::QualityScore);
    // ASSERT ends the test when only one side has a value, so *c.value below is never read from an
    // empty optional.
    ASSERT_EQ(prefix.has_value(), c.value.has_value()) << '"' << c.text << '"';
    if (!prefix) continue;
    EXPECT_EQ(prefix->value, *c.value) << '"' << c.text << '"';
    EXPECT_EQ(prefix->rest, c.rest) << '"' << c.text << '"';
  }
  // The fraction test belongs to the ring modes; the older modes keep their own rules.
  EXPECT_EQ(readIntegerPrefix("7.5", IntMode::Wrapping)->rest, ".5");
}

}  // namespace
}  // namespace corvane::intlex
