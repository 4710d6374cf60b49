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

TEST(WorkboardCollect, ReadableResult) {
  const std::pair<std::string, std::string> cases[] = {
      {"{\n\"output\": \"  kept as is \",\n\"verdict\": \"x\"}", "  kept as is "},
      {"  \n no result \n", "no result"},
      {"\"output\" : \"spaced key\"\n", "\"output\" : \"spaced key\""},
      // The first key line without a quoted value makes the whole text, trimmed, the result.
      {"\"output\": null\n\"output\": \"later\"\n", "\"output\": null\n\"output\": \"later\""},
      {"", ""},
  };
  for (const auto& [collected, readable] : cases) EXPECT_EQ(renderCollectedOutput(collected), readable) << collected;
  EXPECT_EQ(renderWorkboardCollected({"j", "q", "\"output\": \"a\\nb\""}), "  j quarn=q\n    a\nb\n");
  EXPECT_EQ(renderWorkboardCollected({"j", "q", ""}), "  j quarn=q\n    \n");
}

TEST(WorkboardCollect, DispatchReports) {
  const std::vector<WorldJob> selected = {{"j1", "t", "open", Rank::Frobbit, {}, 0, 1, 0, "d"},
                                          {"j2", "t", "open", Rank::Frobbit, {}, 0, 1, 0, "d"}};
  const frobbit::QuarnBatchResult batch{"w1\nw2\n",
                                        {{"j1", "q1", "{\"output\": \"done\",\n\"verdict\": \"ok\"}"},
                                         {"j2", "q2", "no result"}}};
  const std::string entries = "  j1 quarn=q1\n    done\n\n  j2 quarn=q2\n    no result\n\n\n";
  EXPECT_EQ(renderWorkboardDispatch(2, selected, batch),
            "workboard-dispatch: ok\nrequested-jobs: 2\nselected-jobs: j1, j2\nquarn-work:\n  w1\n  w2\n\nresults:\n" +
                entries);
  EXPECT_EQ(dispatchGearboxText(batch),
            "provider: quarn:batch-components/1\nquarn-work:\n  w1\n  w2\n\ncollected:\n" + entries);
  EXPECT_EQ(renderWorkboardDispatch(0, {}, frobbit::QuarnBatchResult{}),
            "workboard-dispatch: ok\nrequested-jobs: 0\nselected-jobs: none\nquarn-work:\n\nresults:\n\n");
  EXPECT_EQ(renderWorkboardDispatch(2, selected, corvane::Result<frobbit::QuarnBatchResult>(corvane::fail("refused"))),
            "workboard-dispatch: failed\nrequested-jobs: 2\nselected-jobs: j1, j2\nerror: refused\n");
}

}  // namespace
}  // namespace frobbits::workboard
