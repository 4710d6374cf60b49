#include "corvane/json/json.hpp"

#include <gtest/gtest.h>

namespace corvane::json {
namespace {

TEST(Json, SortedKeysAndParseFailures) {
  Value v = {{"zeta", 1}, {"alpha", "x"}, {"mid", {{"b", true}, {"a", nullptr}}}};
  EXPECT_EQ(dump(v), R"({"alpha":"x","mid":{"a":null,"b":true},"zeta":1})");
  EXPECT_EQ(parse(R"({"ok": [1, 2]})")->at("ok").size(), 2u);
  const auto bad = parse("{\"a\":");
  ASSERT_FALSE(bad.ok());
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

TEST(Json, DeepNestingIsRefusedNotACrash) {
  const std::size_t n = 100000;
  const auto deep = parse(std::string(n, '[') + std::string(n, ']'));
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error(), "invalid JSON: nesting deeper than 512 levels at byte 513");
  const std::string limit = std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']');
  ASSERT_TRUE(parse(limit).ok());
  EXPECT_EQ(dump(*parse(limit)), limit);
}

}  // namespace
}  // namespace corvane::json
