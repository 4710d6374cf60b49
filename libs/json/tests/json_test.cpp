/*
 * Checks reading in both modes for repeated keys, mostly by parsing a text and comparing its
 * compact written form. That form sorts members and drops white space, so the expected strings
 * depend on the writer as well as the reader.
 */
#include "corvane/json/json.hpp"

#include <gtest/gtest.h>

namespace corvane::json {
namespace {

TEST(Json, SortedKeysAndParseFailures) {
  // Lists of pairs that start with a string become objects, so mid is an object and not an array
  // of arrays.
  Value v = {{"zeta", 1}, {"alpha", "x"}, {"mid", {{"b", true}, {"a", nullptr}}}};
  EXPECT_EQ(dump(v), R"({"alpha":"x","mid":{"a":null,"b":true},"zeta":1})");
  EXPECT_EQ(parse(R"({"ok": [1, 2]})")->at("ok").size(), 2u);
  const auto bad = parse("{\"a\":");
  ASSERT_FALSE(bad.ok());
  // Pins only the prefix, as the rest of the message is nlohmann's wording.
  EXPECT_EQ(bad.error().rfind("invalid JSON: ", 0), 0u);
  EXPECT_EQ(dump(Value("bad\xFF")), "\"bad\xEF\xBF\xBD\"");
}

TEST(Json, ReadingRules) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {" \n{\"a\": 1}\t\n", true}, {"[1,]", false}, {"{\"a\":1,}", false}, {"// c\n{}", false},
      {"{} {}", false},            {"{} x", false},  {"", false},           {"\"[[[[\"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text).ok(), c.ok) << c.text;
  EXPECT_EQ(parse(R"({"k":1,"k":2})")->at("k"), 2);
  EXPECT_EQ(dump(*parse("{ \"b\" : [ 1 , 2 ] , \"a\" : \"\u00e9\" }")), "{\"a\":\"\u00e9\",\"b\":[1,2]}");
}

TEST(Json, FirstWinsModeKeepsTheFirstMemberAtEveryDepth) {
  const struct {
    const char* text;
    const char* firstWins;
  } cases[] = {
      {R"({"k":1,"k":2})", R"({"k":1})"},
      {R"({"k":{"a":1,"a":2},"k":3})", R"({"k":{"a":1}})"},
      {R"([{"a":1,"a":[2]},{"a":"x"}])", R"([{"a":1},{"a":"x"}])"},
      {R"({"k":[1,{"b":true,"b":false}],"z":null,"k":{}})", R"({"k":[1,{"b":true}],"z":null})"},
      {R"({"a":{"b":{"c":1}},"d":2})", R"({"a":{"b":{"c":1}},"d":2})"},
      {"7", "7"},
  };
  for (const auto& c : cases) {
    const auto v = parse(c.text, RepeatedKeys::FirstWins);
    ASSERT_TRUE(v.ok()) << c.text;
    EXPECT_EQ(dump(*v), c.firstWins) << c.text;
  }
  // A dropped member must still be valid JSON, and the reading rules stay those of the default mode.
  for (const char* bad : {R"({"k":1,"k":})", "{} {}", "", "{\"a\":\"\t\"}"})
    EXPECT_FALSE(parse(bad, RepeatedKeys::FirstWins).ok()) << bad;
  // The depth limit is tested before the mode is chosen, so it holds here too.
  EXPECT_FALSE(parse(std::string(100000, '[') + std::string(100000, ']'), RepeatedKeys::FirstWins).ok());
}

TEST(Json, DeepNestingIsRefusedNotACrash) {
  const std::size_t n = 100000;
  const auto deep = parse(std::string(n, '[') + std::string(n, ']'));
  ASSERT_FALSE(deep.ok());
  // The 513th bracket is the first beyond the limit, and positions in the message count from one.
  EXPECT_EQ(deep.error(), "invalid JSON: nesting deeper than 512 levels at byte 513");
  // Exactly 512 levels must still pass, and writing them back takes the recursive writer to its
  // full depth.
  const std::string limit = std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']');
  ASSERT_TRUE(parse(limit).ok());
  EXPECT_EQ(dump(*parse(limit)), limit);
}

}  // namespace
}  // namespace corvane::json
