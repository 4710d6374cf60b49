/*
 * Tests the JSON reader on whole documents, string literals and deep nesting, along with the
 * integer reader that falls back to a default. Inputs are compared with values built by the
 * constructor helpers, and the later tests join reader and printer by printing a value and reading
 * it back.
 */
#include "accelerator/json_read.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "accelerator/json_print.hpp"

namespace accelerator {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Integers wrap modulo 2^64 instead of being refused: 18446744073709551615 becomes -1, the number
// after it 0, and one below the minimum becomes the maximum. Repeated keys are both kept, in
// order. U+00A0 and U+3000 count as white space, and a byte that is not UTF-8 turns into U+FFFD.
TEST(AcceleratorJsonRead, DocumentsRead) {
  struct Case {
    std::string text;
    Json value;
  };
  const Case cases[] = {
      {"true", jbool(true)},
      {" false ", jbool(false)},
      {"0", jnumber(0)},
      {"-0", jnumber(0)},
      {"007", jnumber(7)},
      {"-007", jnumber(-7)},
      {"9223372036854775807", jnumber(kMax)},
      {"9223372036854775808", jnumber(kMin)},
      {"18446744073709551615", jnumber(-1)},
      {"18446744073709551616", jnumber(0)},
      {"-9223372036854775809", jnumber(kMax)},
      {"{\"a\":1,\"a\":2}", jobject({{"a", jnumber(1)}, {"a", jnumber(2)}})},
      {"{ }", jobject({})},
      {" {\n\n} ", jobject({})},
      {"[ ]", jarray({})},
      {"\xC2\xA0" "1\xE3\x80\x80", jnumber(1)},
      {"\t\n\v\f\r 1", jnumber(1)},
      {"\"x\"", jstring("x")},
      {"42", jnumber(42)},
      {"null", jnull()},
      {"[1 , 2]", jarray({jnumber(1), jnumber(2)})},
      {"[1\xC2\xA0,\xE3\x80\x80" "2]", jarray({jnumber(1), jnumber(2)})},
      {"{\"k\" : [ {\"\" : null} ] }", jobject({{"k", jarray({jobject({{"", jnull()}})})}})},
      {"[\"\xFF\"]", jarray({jstring("\xEF\xBF\xBD")})},
  };
  for (const auto& c : cases) {
    auto r = parseJson(c.text);
    ASSERT_TRUE(r.ok()) << c.text;
    EXPECT_EQ(*r, c.value) << c.text;
  }
}

// The whole input has to be used up, so truex and {}{} fail on what is left over. U+0085, U+2028,
// U+200B and a byte order mark are not skipped as white space. The message is the same for each
// refusal and gives no position.
TEST(AcceleratorJsonRead, DocumentsRefused) {
  const std::string refused[] = {
      "True", "TRUE", "tru", "truex", "nullx", "truefalse", "1.5", "1e3", "+1", ".5", "0x10", "-", "--1", "- 1",
      "", "   ", "[1,]", "[,1]", "{,}", "[1 2]", "{}{}", "{a:1}", "{'a':1}", "1,", "[1", "{\"a\":1", "{\"a\" 1}",
      "[1,,2]", "\"abc", "\xC2\x85" "1", "1\xE2\x80\xA8", "\xE2\x80\x8B" "1", "\xEF\xBB\xBF" "1", "{\"a\":1,}",
      "[}", "{]", "nul", "-a",
  };
  for (const auto& text : refused) {
    auto r = parseJson(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error(), "invalid json");
  }
}

TEST(AcceleratorJsonRead, StringLiterals) {
  struct Case {
    std::string literal;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {R"("")", ""},
      {R"("a\"b")", "a\"b"},
      {R"("\\")", "\\"},
      {R"("\/")", "/"},
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
      {R"("\u0041")", "A"},
      {R"("\u00e9\u00E9")", "\xC3\xA9\xC3\xA9"},
      {R"("\u00eA")", "\xC3\xAA"},
      {R"("\u12345")", "\xE1\x88\xB4" "5"},
      {R"("\u123")", std::nullopt},
      {R"("\u12G4")", std::nullopt},
      {R"("\uD83D\uDE00")", "\xED\xA0\xBD\xED\xB8\x80"},
      {R"("\u0000")", std::string("\0", 1)},
      {R"("\x")", std::nullopt},
      {R"("\U0041")", std::nullopt},
      {R"("\N")", std::nullopt},
      {R"("\a")", std::nullopt},
      {R"("\'")", std::nullopt},
      {"\"\t\n\r\x01\x7F\xC3\xA9\"", "\t\n\r\x01\x7F\xC3\xA9"},
      {"\"abc", std::nullopt},
      {"\"abc\\", std::nullopt},
      {"\"\\u00", std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = parseJson(c.literal);
    if (!c.text) {
      EXPECT_FALSE(r.ok()) << c.literal;
      continue;
    }
    ASSERT_TRUE(r.ok()) << c.literal;
    EXPECT_EQ(*r, jstring(*c.text)) << c.literal;
  }
  auto key = parseJson(R"({"a\nb":1,"\u0041":2})");
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(*key, jobject({{"a\nb", jnumber(1)}, {"A", jnumber(2)}}));
  // No rule skips white space in front of a literal.
  std::size_t pos = 0;
  // A failed rule leaves the position where it was, and the countHex call below relies on that to
  // start at 0.
  EXPECT_FALSE(jsonrules::jsonString(" \"a\"", pos));
  EXPECT_EQ(pos, 0u);
  EXPECT_EQ(*jsonrules::countHex("12345", pos, 4), "1234");
  EXPECT_EQ(pos, 4u);
}

TEST(AcceleratorJsonRead, ReadIntDefault) {
  struct Case {
    std::optional<std::string> text;
    std::int64_t value;
  };
  // Blanks may lead but not trail, and parentheses may nest around a number with its sign inside:
  // ( -42 ) reads as -42, while -(42) falls back to 7. Hex and octal prefixes are understood, 0b
  // is not, and 017 is decimal 17.
  const Case cases[] = {
      {std::nullopt, 7}, {"", 7},       {"   ", 7},      {"42", 42},   {" 42", 42},     {"42 ", 7},
      {"+42", 7},        {"-42", -42},  {"- 42", -42},   {"(42)", 42}, {"((5))", 5},    {"( -42 )", -42},
      {"-(42)", 7},      {"0x1F", 31},  {"0X1f", 31},    {"0o17", 15}, {"017", 17},     {"0b101", 7},
      {"0x", 7},         {"0o8", 7},    {"1e3", 7},      {"4.0", 7},   {"abc", 7},      {"\xEF\xBC\x91", 7},
      {"18446744073709551615", -1},     {"--1", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(readIntDefault(7, c.text), c.value) << c.text.value_or("<absent>");
}

// The printer leaves most control characters raw and the reader takes them raw, so each of the 128
// ASCII characters, zero included, has to survive on its own, in one long string and as a key.
TEST(AcceleratorJsonRead, PrintThenReadRoundTrips) {
  std::vector<Json> values;
  for (int c = 0; c < 128; ++c) values.push_back(jstring(std::string(1, static_cast<char>(c)) + "x"));
  std::string all;
  for (int c = 0; c < 128; ++c) all += static_cast<char>(c);
  values.push_back(jstring(all));
  values.push_back(jstring("\xED\xA0\xBD"));  // a lone surrogate, kept as its code point
  values.push_back(jobject({{all, jarray({jnumber(kMin), jnumber(kMax), jbool(false), jnull(), jobject({})})}}));
  for (const auto& v : values) {
    auto back = parseJson(renderJson(v));
    ASSERT_TRUE(back.ok()) << renderJson(v);
    EXPECT_EQ(*back, v) << renderJson(v);
  }
}

TEST(AcceleratorJsonRead, DeepNesting) {
  for (const char* pair : {"[]", "{}"}) {
    const bool object = pair[0] == '{';
    // Reading must cope with this depth without running out of stack.
    constexpr int kDeep = 100000;
    std::string text;
    for (int i = 0; i < kDeep; ++i) text += object ? "{\"k\":" : "[";
    text += "1";
    text.append(kDeep, pair[1]);
    auto r = parseJson(text);
    ASSERT_TRUE(r.ok());
    // One bracket short has no complete reading.
    EXPECT_FALSE(parseJson(text.substr(0, text.size() - 1)).ok());

    Json v = jnumber(5);
    // Indentation grows with depth, so the printed text grows with its square: 3000 levels already
    // take about 18 million spaces.
    for (int i = 0; i < 3000; ++i) v = object ? jobject({{"k", v}}) : jarray({v});
    auto back = parseJson(renderJson(v));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, v);
  }
}

}  // namespace
}  // namespace accelerator
