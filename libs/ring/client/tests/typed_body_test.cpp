/*
 * Pins how a reified term is validated and then run on a payload given as text. realizeReifiedTerm
 * validates first and picks the realization by the term's function, while the realize...Demo
 * functions are also called directly, with a term that validation would refuse, to show that they
 * read the payload alone. Results and errors are flattened to one string, so tables can hold both.
 * The last tests cover graphs other than the built-in one, and two fixed reports.
 */
#include "ring/typed_body.hpp"

#include <gtest/gtest.h>

#include "corvane/foundation/datatype_codec.hpp"

namespace ring {
namespace {

using corvane::textform::show;
namespace graph = corvane::foundation::graph;

const ReifiedTerm ringDemo{{"ring-demo", 1}, {{"int", 1}, {"bool", 1}}, {"text", 1}, true, "ring-demo"};
// A term that validation refuses: realizations never look at it.
const ReifiedTerm refused{{"nothing", 9}, {}, {"float", 1}, false, ""};

// The "error: " prefix keeps a failure from being mistaken for a value with the same text. The
// void case needs if constexpr, since a Result without a value has nothing to return as a string.
template <class T>
std::string outcome(const corvane::Result<T>& r) {
  if (!r) return "error: " + r.error();
  if constexpr (std::is_void_v<T>) return "ok";
  else return r.value();
}

TEST(TypedBody, Tables) {
  EXPECT_EQ(knownReifiedFunctions(),
            (std::vector<Key>{{"ring-demo", 1}, {"function-list-demo", 1}, {"function-graph-demo", 1}}));
  // Compares addresses: the reified types must be the codec's own list, not an equal copy that
  // could drift from it.
  EXPECT_EQ(&knownReifiedTypes(), &corvane::foundation::codec::knownCodecTypeKeys());
  ASSERT_EQ(knownReifiedTypes().size(), 5u);
  EXPECT_EQ(knownReifiedTypes().front(), Key("int", 1));
  EXPECT_EQ(knownReifiedTypes().back(), Key("sum", 1));
  EXPECT_EQ(show(knownReifiedSpecs()[0].specInputTypes), R"([("int",1),("bool",1)])");
  // The form has no spaces after commas: 9 characters for int, 10 for bool, one comma between them
  // and two brackets make 22.
  EXPECT_EQ(show(knownReifiedSpecs()[0].specInputTypes).size(), 22u);
}

TEST(TypedBody, RealizeRingDemo) {
  // The number of values is checked as well as their types, so "7" alone fails on the count.
  // Booleans are read in any of the cases shown and written back in one form: "7 TRUE" gives
  // "7:True".
  const struct {
    std::string payload;
    std::string out;
  } cases[] = {
      {"7 True", "7:True"},
      {"0 false", "0:False"},
      {"7 TRUE", "7:True"},
      {"-3 false", "-3:False"},
      {"seven True", "error: expected int payload, got: seven"},
      {"7 maybe", "error: expected bool payload, got: maybe"},
      {"7", "error: expected 2 payload value(s), got: 7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(realizeReifiedTerm(ringDemo, c.payload)), c.out) << c.payload;
    // The refused term must give the same answers, errors included, because this function leaves
    // validation to its caller.
    EXPECT_EQ(outcome(realizeRingDemo(refused, c.payload)), c.out) << c.payload;
  }
  // Takes typed values and so skips payload parsing, but must produce the same text as the parsed
  // route.
  EXPECT_EQ(reifyRingDemo(-3, false), "-3:False");
  EXPECT_EQ(reifyRingDemo(7, true), "7:True");
}

TEST(TypedBody, FunctionListAndGraphDemonstrations) {
  // The list column is True for even numbers and the graph column for odd ones, so they are
  // opposites on each valid payload. Negative odd numbers matter, since -3 % 2 is -1 in C++, not
  // 1. The lowest 64-bit value must still parse, and white space around a value is ignored.
  const struct {
    std::string payload;
    std::string list;
    std::string graph;
  } cases[] = {
      {"2", "True", "False"},
      {"7", "False", "True"},
      {"0", "True", "False"},
      {"-3", "False", "True"},
      {"-4", "True", "False"},
      {" 7 ", "False", "True"},
      {"-9223372036854775808", "True", "False"},
      {"abc", "error: expected int payload, got: abc", "error: expected int payload, got: abc"},
      {"", "error: expected 1 payload value(s), got: ", "error: expected 1 payload value(s), got: "},
      {"1 2", "error: expected 1 payload value(s), got: 1 2", "error: expected 1 payload value(s), got: 1 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(realizeFunctionListDemo(refused, c.payload)), c.list) << c.payload;
    EXPECT_EQ(outcome(realizeFunctionGraphDemo(refused, c.payload)), c.graph) << c.payload;
  }
  const ReifiedTerm list{{"function-list-demo", 1}, {{"int", 1}}, {"bool", 1}, true, "function-list-demo"};
  EXPECT_EQ(outcome(realizeReifiedTerm(list, "2")), "True");
  // The report's term answers like the graph column, False for 2, where the list term above gives
  // True.
  EXPECT_EQ(outcome(realizeReifiedTerm(functionListReportTerm(), "2")), "False");
}

TEST(TypedBody, GraphDemonstrationOverOtherGraphs) {
  using enum graph::GraphOp;
  // A graph is its nodes, each with an id, a source and an operation, followed by the id of the
  // result node. The result must be text: OpEven on 2 ends in GraphBool True and is refused, while
  // OpShow on 2 gives "2".
  const struct {
    graph::Graph g;
    std::string out;
  } cases[] = {
      {{{{"x", graph::SourceInput{}, OpEven}}, "x"}, "error: graph result shape mismatch: GraphBool True"},
      {{{{"x", graph::SourceNode{"x"}, OpShow}}, "x"}, "error: graph cycle at: x"},
      {graph::openGraphExample(), "error: graph is not closed"},
      {{{{"x", graph::SourceInput{}, OpNot}}, "x"}, "error: OpNot expected bool, got GraphInt 2"},
      {{{{"x", graph::SourceInput{}, OpShow}}, "x"}, "2"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(realizeGraphDemo(c.g, "2")), c.out);
  // Showing a text again adds no quotes: x turns -7 into "-7", and y passes on the same
  // characters.
  const graph::Graph number{{{"x", graph::SourceInput{}, OpShow}, {"y", graph::SourceNode{"x"}, OpShow}}, "y"};
  EXPECT_EQ(outcome(realizeGraphDemo(number, "-7")), "-7");
}

TEST(TypedBody, Validation) {
  // A term that is not closed passes here, because closedness is checked by checkJobBody. The
  // function is looked up first, so ring-demo/-2 hides the wrong types after it. Names are
  // compared exactly: another case, a leading space or an added "/1" is refused.
  const struct {
    ReifiedTerm term;
    std::string out;
  } cases[] = {
      {ringDemo, "ok"},
      {{{"ring-demo", 1}, {{"int", 1}, {"bool", 1}}, {"text", 1}, false, "ring-demo"}, "ok"},
      {{{"ring-demo", 2}, {{"int", 1}, {"bool", 1}}, {"text", 1}, true, "ring-demo"}, "error: unknown reified function: ring-demo/2"},
      {{{"Ring-Demo", 1}, {{"int", 1}, {"bool", 1}}, {"text", 1}, true, "ring-demo"}, "error: unknown reified function: Ring-Demo/1"},
      {{{"ring-demo", -2}, {}, {"x", 9}, false, ""}, "error: unknown reified function: ring-demo/-2"},
      {{{"ring-demo", 1}, {{"int", 1}}, {"text", 1}, true, "ring-demo"},
       R"(error: reified input types mismatch: expected [("int",1),("bool",1)], got [("int",1)])"},
      {{{"ring-demo", 1}, {{"bool", 1}, {"int", 1}}, {"text", 1}, true, "ring-demo"},
       R"(error: reified input types mismatch: expected [("int",1),("bool",1)], got [("bool",1),("int",1)])"},
      {{{"function-list-demo", 1}, {{"int", 1}}, {"text", 1}, true, "function-list-demo"},
       R"(error: reified output type mismatch: expected [("bool",1)], got [("text",1)])"},
      {{{"ring-demo", 1}, {{"int", 1}, {"bool", 1}}, {"text", 1}, true, "ring-demo/1"},
       "error: reified term does not name its governed function: ring-demo/1"},
      {{{"ring-demo", 1}, {{"int", 1}, {"bool", 1}}, {"text", 1}, true, ""},
       "error: reified term does not name its governed function: "},
      {{{"ring-demo", 1}, {{"int", 1}, {"bool", 1}}, {"text", 1}, true, " ring-demo"},
       "error: reified term does not name its governed function:  ring-demo"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(validateReifiedTerm(c.term)), c.out) << show(c.term);
    // Realization stops at the same failure and never looks at the payload then.
    if (c.out != "ok") {
      // The payload is one that ring-demo accepts, so a result of "7:True" would reveal that
      // validation had been skipped.
      EXPECT_EQ(outcome(realizeReifiedTerm(c.term, "7 True")), c.out);
    }
  }
  // The expected value comes before the actual one; swapping the arguments would turn the message
  // around.
  EXPECT_EQ(outcome(expect("n", std::int64_t{1}, std::int64_t{-2})), "error: n mismatch: expected 1, got -2");
  EXPECT_EQ(outcome(expect("t", std::string("a"), std::string("a"))), "ok");
}

TEST(TypedBody, Reports) {
  EXPECT_EQ(datatypePayloadReport(), "typed-datatype: ok\npair=pair\nsum=typed\nbad-payload=rejected\n");
  EXPECT_EQ(functionListJobReport(), "typed-function-list: ok\npipeline=True\ngraph=False\n");
  // Both calls must return a reference to the same stored text, not one built afresh.
  EXPECT_EQ(&datatypePayloadReport(), &datatypePayloadReport());
  EXPECT_EQ(outcome(validateReifiedTerm(functionListReportTerm())), "ok");
}

}  // namespace
}  // namespace ring
