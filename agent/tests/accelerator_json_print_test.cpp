/*
 * Pins the exact text the JSON printer produces, down to line breaks and indentation. Values are
 * built with the constructor helpers and compared with literal output, so a layout change of even
 * one space fails.
 */
#include "accelerator/json_print.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace accelerator {
namespace {

// An empty array prints as [] on one line, but an empty object keeps a blank line between its
// braces.
TEST(AcceleratorJsonPrint, WorkedExample) {
  const Json v = jobject({
      {"title", jstring("alpha")},
      {"steps", jarray({jnumber(-3), jobject({{"done", jbool(true)}}), jarray({})})},
      {"meta", jobject({})},
      {"owner", jnull()},
  });
  const std::string expected =
      "{\n"
      "  \"title\": \"alpha\",\n"
      "  \"steps\": [\n"
      "    -3,\n"
      "    {\n"
      "      \"done\": true\n"
      "    },\n"
      "    []\n"
      "  ],\n"
      "  \"meta\": {\n"
      "\n"
      "  },\n"
      "  \"owner\": null\n"
      "}";
  EXPECT_EQ(renderJson(v), expected);
}

TEST(AcceleratorJsonPrint, EdgeCases) {
  struct Case {
    std::int64_t level;
    Json value;
    std::string text;
  };
  // The level is the indent of the closing bracket, and children sit two further in; the opening
  // bracket is not indented, as it may follow a key. At level 4 the child gets six spaces and the
  // closing bracket four. At -2 the outer members land at 0, and the negative indent itself gives
  // no spaces.
  const Case cases[] = {
      {0, jobject({}), "{\n\n}"},
      {4, jobject({}), "{\n\n    }"},
      {0, jarray({}), "[]"},
      {4, jarray({jnumber(0)}), "[\n      0\n    ]"},
      {-2, jobject({{"a", jobject({{"b", jnull()}})}}), "{\n\"a\": {\n  \"b\": null\n}\n}"},
      {0, jobject({{"k", jobject({})}}), "{\n  \"k\": {\n\n  }\n}"},
      {0, jobject({{"a", jnumber(1)}, {"a", jnumber(2)}}), "{\n  \"a\": 1,\n  \"a\": 2\n}"},
      {0, jobject({{"q\"\\", jnumber(0)}}), "{\n  \"q\\\"\\\\\": 0\n}"},
      {7, jstring(""), "\"\""},
      {3, jnumber(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {3, jbool(false), "false"},
      {3, jnull(), "null"},
      {0, jstring("a\"\\\t\nb"), R"("a\"\\\t\nb")"},
      {0, jstring("\x01\f/\xC3\xA9\r"), "\"\x01\f/\xC3\xA9\\r\""},
  };
  for (const auto& c : cases) EXPECT_EQ(renderJsonIndent(c.level, c.value), c.text) << c.text;
  EXPECT_EQ(spaces(3), "   ");
  EXPECT_EQ(spaces(0), "");
  EXPECT_EQ(spaces(-1), "");
  // Passing the length keeps the zero byte, at which a plain literal would end.
  EXPECT_EQ(renderString(std::string("\0", 1)), std::string("\"\0\"", 3));
  // Bytes that are no UTF-8 print as the character the reader makes of them; a surrogate's
  // three-byte form and a real U+FFFD stay as they are.
  EXPECT_EQ(renderString("a\xFF\xC3\n\xE2\x82"), "\"a\xEF\xBF\xBD\xEF\xBF\xBD\\n\xEF\xBF\xBD\"");
  EXPECT_EQ(renderString("\xED\xA0\xBD\xEF\xBF\xBD\xC3\xA9"), "\"\xED\xA0\xBD\xEF\xBF\xBD\xC3\xA9\"");
}

}  // namespace
}  // namespace accelerator
