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

}  // namespace
}  // namespace corvane::json
