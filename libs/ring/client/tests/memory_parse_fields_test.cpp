#include <gtest/gtest.h>

#include "ring/memory/parse.hpp"

namespace ring {
namespace {

using Lines = std::vector<std::string>;

TEST(MemoryFields, SourceRefBlock) {
  const SourceRef expected{SourceClass::SourceRepairSummary, "k1", "h1", TrustClass::TrustLanded};
  const struct {
    const char* name;
    Lines lines;
    std::optional<SourceRef> ref;
  } cases[] = {
      {"four lines",
       {"SOURCE-CLASS: SourceRepairSummary", "SOURCE-KEY: k1", "CONTENT-HASH: h1", "TRUST: TrustLanded"},
       expected},
      {"other order, indented, mixed",
       {"note", "\tTRUST: TrustLanded", "  CONTENT-HASH: h1", "SOURCE-KEY: k1", "x: y",
        " \t SOURCE-CLASS: SourceRepairSummary"},
       expected},
      {"first key counts",
       {"SOURCE-CLASS: SourceRepairSummary", "SOURCE-KEY: k1", "SOURCE-KEY: k2", "CONTENT-HASH: h1",
        "TRUST: TrustLanded"},
       expected},
      {"no lines", {}, std::nullopt},
      {"no trust", {"SOURCE-CLASS: SourceRepairSummary", "SOURCE-KEY: k1", "CONTENT-HASH: h1"}, std::nullopt},
      {"classes label is not the class label",
       {"SOURCE-CLASSES: SourceRepairSummary", "SOURCE-KEY: k1", "CONTENT-HASH: h1", "TRUST: TrustLanded"},
       std::nullopt},
      {"class in parentheses",
       {"SOURCE-CLASS: ( (SourceRepairSummary ) )", "SOURCE-KEY: k1", "CONTENT-HASH: h1", "TRUST: TrustLanded"},
       expected},
      {"lower-case class",
       {"SOURCE-CLASS: sourceRepairSummary", "SOURCE-KEY: k1", "CONTENT-HASH: h1", "TRUST: TrustLanded"},
       std::nullopt},
      {"class and a further word",
       {"SOURCE-CLASS: SourceRepairSummary now", "SOURCE-KEY: k1", "CONTENT-HASH: h1", "TRUST: TrustLanded"},
       std::nullopt},
      {"trust without its prefix",
       {"SOURCE-CLASS: SourceRepairSummary", "SOURCE-KEY: k1", "CONTENT-HASH: h1", "TRUST: Landed"},
       std::nullopt},
      {"empty key, blanks kept",
       {"SOURCE-CLASS: SourceRepository", "SOURCE-KEY:", "CONTENT-HASH: h 1  ", "TRUST: TrustProposed"},
       SourceRef{SourceClass::SourceRepository, "", "h 1  ", TrustClass::TrustProposed}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseSourceRefBlock(c.lines), c.ref) << c.name;

  EXPECT_EQ(lookupField("SOURCE-KEY:", {"SOURCE-KEY:  k \r"}), "k \r");
  EXPECT_EQ(lookupField("SOURCE-KEY:", {"x SOURCE-KEY: k"}), std::nullopt);
}

TEST(MemoryFields, LineValues) {
  const std::string doc = "UNRESOLVED: a, b\n   UNRESOLVED:   c  \nUNRESOLVED:\nunresolved: d\nX UNRESOLVED: e";
  EXPECT_EQ(lineValues("UNRESOLVED:", doc), (Lines{"a, b", "c"}));
  EXPECT_EQ(lineValues("UNRESOLVED:", "UNRESOLVED: one"), (Lines{"one"}));
  EXPECT_EQ(lineValues("UNRESOLVED:", ""), Lines{});
  EXPECT_EQ(lineValues("UNRESOLVED:", "UNRESOLVED:x\r\n"), (Lines{"x"}));
}

TEST(MemoryFields, JsonArrayValues) {
  const struct {
    const char* name;
    std::string doc;
    Lines values;
  } cases[] = {
      {"array", R"(  "unresolved": ["a","b"],)", {"a", "b"}},
      {"empty array", R"("unresolved": [])", {}},
      {"array continued on later lines", "\"unresolved\": [\n  \"a\",\n  \"b\"\n]", {}},
      {"single text", R"("unresolved": "only")", {"only"}},
      {"number", R"("unresolved": 3)", {}},
      {"true", R"("unresolved": true)", {}},
      {"null", R"("unresolved": null)", {}},
      {"one-line object, first array", R"({"discovered": ["x"], "unresolved": ["a","b"]})", {"x"}},
      {"escaped inner quote", R"("unresolved": ["a\"b"])", {"a\\", ""}},
      {"no colon", R"("unresolved" ["a"])", {}},
      {"needle inside another value", R"("note": ["see", "unresolved"], "unresolved": ["q"])", {"see", "unresolved"}},
      {"two lines", "\"unresolved\": [\"a\"]\n\"unresolved\": [\"b\",\"\"]", {"a", "b", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonArrayValues("unresolved", c.doc), c.values) << c.name;
  EXPECT_EQ(quotedValues(R"(x "a" 1 "" "open)"), (Lines{"a", "", "open"}));
  EXPECT_EQ(quotedValues(R"("a\"b")"), (Lines{"a\\", ""}));
}

}  // namespace
}  // namespace ring
