#include <gtest/gtest.h>

#include <limits>

#include "ring/memory/parse.hpp"

namespace ring {
namespace {

using Lines = std::vector<std::string>;

MemoryQuery base() {
  MemoryQuery q = defaultMemoryQuery("base objective");
  q.queryLocalQuestion = "base local";
  q.querySymbols = {"s0"};
  q.queryModules = {"M0"};
  q.queryUnresolved = {"c"};
  return q;
}

TEST(MemoryQueryParse, EmptyTextKeepsTheBaseWithAMaximumOfAtLeastOne) {
  EXPECT_EQ(parseMemoryQuery(base(), ""), base());
  for (const std::int64_t maximum : {std::int64_t{0}, std::int64_t{-5}}) {
    MemoryQuery low = base();
    low.queryMaxCandidates = maximum;
    MemoryQuery raised = low;
    raised.queryMaxCandidates = 1;
    EXPECT_EQ(parseMemoryQuery(low, "no labels here"), raised);
  }
}

TEST(MemoryQueryParse, Fields) {
  const auto q = parseMemoryQuery(base(),
                                  "MEMORY-QUERY:\n"
                                  "OBJECTIVE:\n"
                                  "OBJECTIVE:   fix the build  \n"
                                  "LOCAL: first\n"
                                  "LOCAL: second\n"
                                  "\tSYMBOLS: alpha beta alpha\n"
                                  "MODULES: A.B, C\n"
                                  "UNRESOLVED: a\n"
                                  "objective: lower case is not read\n"
                                  "note UNRESOLVED: not at the start\n"
                                  "UNRESOLVED: b\n"
                                  "SOURCE-CLASSES: SourceRepository, SourceRepairSummary\n");
  EXPECT_EQ(q.queryObjective, "fix the build");
  EXPECT_EQ(q.queryLocalQuestion, "first");
  EXPECT_EQ(q.querySymbols, (Lines{"alpha", "beta"}));
  EXPECT_EQ(q.queryModules, (Lines{"A.B,", "C"}));
  EXPECT_EQ(q.queryUnresolved, (Lines{"a", "b", "c"}));
  EXPECT_EQ(q.querySourceClasses, std::vector<SourceClass>{SourceClass::SourceRepairSummary});
  EXPECT_EQ(q.queryMaxCandidates, 8);
}

TEST(MemoryQueryParse, SourceClasses) {
  const struct {
    std::string line;
    std::vector<SourceClass> classes;
  } cases[] = {
      {"SOURCE-CLASSES: SourceAcademyEvidence (SourceRepository) SourceAcademyEvidence",
       {SourceClass::SourceAcademyEvidence, SourceClass::SourceRepository}},
      {"SOURCE-CLASSES: SourceRepository (SourceRepository)",
       {SourceClass::SourceRepository, SourceClass::SourceRepository}},
      {"SOURCE-CLASSES: sourceRepository Repository SourceRepo", base().querySourceClasses},
  };
  for (const auto& c : cases) EXPECT_EQ(parseMemoryQuery(base(), c.line).querySourceClasses, c.classes) << c.line;
}

TEST(MemoryQueryParse, MaxCandidates) {
  const struct {
    std::string value;
    std::int64_t maximum;
  } cases[] = {
      {"0", 1},
      {"-3", 1},
      {"12", 12},
      {"010", 10},
      {"0x10", 16},
      {"( 4 )", 4},
      {"1.5", 8},
      {"1e2", 8},
      {"many", 8},
      {"+4", 8},
      {"4 more", 8},
      {"18446744073709551617", std::numeric_limits<std::int64_t>::max()},
      {"-18446744073709551617", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseMemoryQuery(base(), "MAX-CANDIDATES: " + c.value + "\n").queryMaxCandidates, c.maximum) << c.value;
  // Only the first line with a value counts, even when it cannot be read.
  EXPECT_EQ(parseMemoryQuery(base(), "MAX-CANDIDATES:\nMAX-CANDIDATES: x\nMAX-CANDIDATES: 3").queryMaxCandidates, 8);
  MemoryQuery low = base();
  low.queryMaxCandidates = -2;
  EXPECT_EQ(parseMemoryQuery(low, "MAX-CANDIDATES: nine").queryMaxCandidates, 1);
}

TEST(RetrievalSignals, LinesThenJson) {
  EXPECT_EQ(parseRetrievalSignals(""), RetrievalSignal{});

  const auto signal = parseRetrievalSignals(
      "DISCOVERED: foo bar\n"
      "DISCOVERED: baz foo\n"
      "UNRESOLVED: why now\n"
      "SUGGESTED-QUERY: find the parser\n"
      "{\"discovered\": [\"bar\", \"x y\"],\n"
      " \"unresolved\": [\"why now\", \"what next\"],\n"
      " \"suggestedQueries\": [\"find the parser\"]}\n");
  EXPECT_EQ(signal.signalDiscovered, (Lines{"foo", "bar", "baz", "x y"}));
  EXPECT_EQ(signal.signalUnresolved, (Lines{"why now", "what next"}));
  ASSERT_EQ(signal.signalSuggestedQueries.size(), 1u);
  MemoryQuery expected = defaultMemoryQuery("find the parser");
  expected.queryLocalQuestion = "find the parser";
  EXPECT_EQ(signal.signalSuggestedQueries[0], expected);
  EXPECT_EQ(expected.queryMaxCandidates, 8);
  EXPECT_EQ(expected.querySourceClasses,
            (std::vector<SourceClass>{SourceClass::SourceRepository, SourceClass::SourceRepairSummary,
                                      SourceClass::SourceClosedLoopAttempt}));
}

}  // namespace
}  // namespace ring
