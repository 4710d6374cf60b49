#include "frobbits/workboard/collect.hpp"

#include <gtest/gtest.h>

namespace frobbits::workboard {
namespace {

TEST(WorkboardCollect, QuotedValues) {
  struct Case {
    std::string line;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {R"(  "output": "ok\ndone",)", "ok\ndone"},
      {R"("output": "say \"hi\" \\ back")", "say \"hi\" \\ back"},
      // Other escapes stay whole; an unclosed value runs to the end.
      {R"("output": "a\tb\u0041)", "a\\tb\\u0041"},
      // The first colon of the line decides, whatever key stands before it.
      {R"("verdict": "pass", "output": "x")", "pass"},
      {R"("output": 7, "next": "y")", "next"},
      {R"("output": 7)", std::nullopt},
      {"no colon here", std::nullopt},
      {R"(x: "ends in backslash\)", "ends in backslash\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(quotedJsonValue(c.line), c.value) << c.line;
}

TEST(WorkboardCollect, OutputOfFirstKeyLineOnly) {
  EXPECT_EQ(quarnResultOutput("{\n\"output\": \"status=done\",\n\"verdict\": \"ok\"\n}"), "status=done");
  // The first line with the key decides even when it gives no value.
  EXPECT_EQ(quarnResultOutput("\"output\": 1\n\"output\": \"later\""), std::nullopt);
  // A blank before the colon makes it another key.
  EXPECT_EQ(quarnResultOutput("\"output\" : \"x\""), std::nullopt);
  EXPECT_EQ(quarnResultOutput(""), std::nullopt);
}

}  // namespace
}  // namespace frobbits::workboard
