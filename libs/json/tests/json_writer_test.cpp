/*
 * Pins the exact bytes of the written form: escapes, number notation, member order and the lack of
 * white space. Values are built in code and not parsed, so these cases depend on the writer alone.
 * The last test is about reading, and tells a whole value with something after it from text that
 * holds no whole value.
 */
#include <gtest/gtest.h>

#include <limits>

#include "corvane/json/json.hpp"

namespace corvane::json {
namespace {

TEST(JsonWriter, StringEscapes) {
  // The text is a std::string because one case is a single NUL byte, which a plain C string would
  // lose.
  const struct {
    std::string text;
    std::string written;
  } cases[] = {
      {"", R"("")"},
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"\n", R"("\n")"},
      {"\r", R"("\r")"},
      {"\t", R"("\t")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\x01", R"("\u0001")"},
      {"\b", R"("\u0008")"},
      {"\f", R"("\u000c")"},
      {"\x0B", R"("\u000b")"},
      {"\x1B", R"("\u001b")"},
      {"\x1F", R"("\u001f")"},
      {"/", R"("/")"},
      {"\x7F", "\"\x7F\""},
      {"\xC3\xA9", "\"\xC3\xA9\""},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"<a&b>", R"("<a&b>")"},
      {"bad\xFF", "\"bad\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    // PrintToString keeps control characters readable in a failure message.
    EXPECT_EQ(dump(Value(c.text)), c.written) << ::testing::PrintToString(c.text);
    // Keys are written by the same rules.
    EXPECT_EQ(dump(Value::object({{c.text, 1}})), "{" + c.written + ":1}");
  }
}

TEST(JsonWriter, Numbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Several rows stand on either side of a change of notation: 0.1 is fixed and 0.05 is not;
  // 9999999.5 is fixed and 12345678.5 is not. 1e20 shows that integral values stay without an
  // exponent at any size.
  const struct {
    double value;
    const char* written;
  } reals[] = {
      {0.2, "0.2"},          {0.95, "0.95"},        {1.0, "1"},
      {100.0, "100"},        {0.0, "0"},            {-0.0, "0"},
      {-0.5, "-0.5"},        {1.5, "1.5"},          {1234567.5, "1234567.5"},
      {0.05, "5.0e-2"},      {12345678.5, "1.23456785e7"},
      {0.1, "0.1"},          {9999999.5, "9999999.5"}, {1e20, "100000000000000000000"},
      {1.5e-10, "1.5e-10"},  {-0.05, "-5.0e-2"},    {nan, "null"},
      {inf, "null"},         {-inf, "null"},
  };
  for (const auto& r : reals) EXPECT_EQ(dump(Value(r.value)), r.written) << r.written;
  const struct {
    std::int64_t value;
    const char* written;
  } integers[] = {{4096, "4096"}, {0, "0"}, {-1, "-1"}, {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"}};
  // The smallest 64-bit integer is included because its magnitude does not fit the signed type.
  for (const auto& i : integers) EXPECT_EQ(dump(Value(i.value)), i.written);
}

TEST(JsonWriter, CompactWithMembersInKeyOrder) {
  Value v = Value::object();
  v["b"] = Value::array({true, false, nullptr});
  v["B"] = Value::object();
  v["a"] = Value::array();
  v["ab"] = "x";
  v["\xC3\xA9"] = 1;
  v["z"] = 2;
  // Byte order puts B (0x42) before a (0x61), a before its extension ab, and the two-byte key,
  // which starts with 0xC3, after z (0x7A).
  EXPECT_EQ(dump(v), "{\"B\":{},\"a\":[],\"ab\":\"x\",\"b\":[true,false,null],\"z\":2,\"\xC3\xA9\":1}");
  // A caller may write its own brackets and commas, since the writers only append.
  std::string out = "[";
  write(out, Value(1));
  out += ',';
  writeString(out, "s");
  out += ']';
  EXPECT_EQ(out, R"([1,"s"])");
}

}  // namespace
}  // namespace corvane::json

namespace corvane::json {
namespace {

TEST(JsonParse, TrailingGarbageIsToldFromNoJson) {
  const struct {
    const char* text;
    bool trailing;
  } cases[] = {{"{} x", true}, {"{\"a\":1}x", true}, {"1 2", true}, {"[1]]", true}, {"\"s\"\"t\"", true},
               {"{} \n\t", false}, {"", false}, {"x", false}, {"{", false}, {"{\"a\":}", false}, {"{} ", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(holdsTrailingGarbage(c.text), c.trailing) << c.text;
    if (c.trailing) {
      // Text with trailing garbage must also be refused by parse.
      EXPECT_FALSE(parse(c.text).ok()) << c.text;
    }
  }
  // Nesting far deeper than the reader takes: told apart all the same, by looking at the text
  // without building its value.
  const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
  EXPECT_FALSE(parse(deep).ok());
  // This text is valid JSON with nothing after it, so the answer is false although parse refuses
  // its depth.
  EXPECT_FALSE(holdsTrailingGarbage(deep));
  EXPECT_TRUE(holdsTrailingGarbage(deep + " x"));
  // Without the last bracket no whole value stands at the front, so nothing counts as trailing.
  EXPECT_FALSE(holdsTrailingGarbage(deep.substr(0, deep.size() - 1)));
}

}  // namespace
}  // namespace corvane::json
