/*
 * Fixes the behaviour of small function graphs, from single operations through whole evaluations
 * to text forms and the report. A graph is a list of labelled nodes, each applying one operation
 * to the input or to another node's result, plus the label of the output node. realizeGraph first
 * refuses a graph that is not closed, then a cycle on the path from the output, and only then
 * applies operations, starting nearest the input. Failures come back as messages in a Result,
 * which outcome flattens into one string for the tables.
 */
#include "corvane/foundation/graph.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::foundation::graph {
namespace {

using textform::show;
using textform::showAt;

// This value has no positive counterpart in std::int64_t. Code that negated it to find its parity
// or its digits would overflow.
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

// A result as one text: the value's plain form, or "error: " and the message.
std::string outcome(const Result<GraphValue>& result) { return result ? show(result.value()) : "error: " + result.error(); }

TEST(GraphValue, ApplyOp) {
  // OpEven accepts only an int and OpNot only a bool, while OpShow accepts all three kinds. An
  // error quotes the operand in its shown form, so a negative int appears in parentheses and a
  // text in quotes.
  const struct {
    GraphOp op;
    GraphValue in;
    std::string out;
  } cases[] = {
      {GraphOp::OpEven, GraphInt{2}, "GraphBool True"},
      {GraphOp::OpEven, GraphInt{0}, "GraphBool True"},
      {GraphOp::OpEven, GraphInt{-3}, "GraphBool False"},
      {GraphOp::OpEven, GraphInt{-4}, "GraphBool True"},
      {GraphOp::OpEven, GraphInt{kMin}, "GraphBool True"},
      {GraphOp::OpNot, GraphBool{true}, "GraphBool False"},
      {GraphOp::OpNot, GraphBool{false}, "GraphBool True"},
      {GraphOp::OpShow, GraphInt{0}, "GraphText \"0\""},
      {GraphOp::OpShow, GraphInt{-5}, "GraphText \"-5\""},
      {GraphOp::OpShow, GraphInt{kMin}, "GraphText \"-9223372036854775808\""},
      {GraphOp::OpShow, GraphBool{false}, "GraphText \"False\""},
      {GraphOp::OpShow, GraphText{"rendered"}, "GraphText \"rendered\""},
      {GraphOp::OpShow, GraphText{""}, "GraphText \"\""},
      {GraphOp::OpShow, GraphText{"a\"b"}, "GraphText \"a\\\"b\""},
      {GraphOp::OpEven, GraphBool{true}, "error: OpEven expected int, got GraphBool True"},
      {GraphOp::OpEven, GraphText{"rendered"}, "error: OpEven expected int, got GraphText \"rendered\""},
      {GraphOp::OpNot, GraphInt{-5}, "error: OpNot expected bool, got GraphInt (-5)"},
      {GraphOp::OpNot, GraphText{"is-even"}, "error: OpNot expected bool, got GraphText \"is-even\""},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(applyOp(c.op, c.in)), c.out) << show(c.op) << " " << show(c.in);
  // OpShow hands a text back unchanged, neither quoted nor escaped.
  EXPECT_EQ(std::get<GraphText>(applyOp(GraphOp::OpShow, GraphText{"a\"b"}).value()).value, "a\"b");
}

TEST(GraphValue, TextFormsAndEquality) {
  EXPECT_EQ(show(GraphValue(GraphInt{5})), "GraphInt 5");
  // A constructor's argument is shown at precedence 11, where a negative number needs parentheses
  // and 5 does not.
  EXPECT_EQ(show(GraphValue(GraphInt{-5})), "GraphInt (-5)");
  EXPECT_EQ(showAt(11, GraphValue(GraphInt{5})), "(GraphInt 5)");
  EXPECT_EQ(showAt(11, GraphValue(GraphInt{-5})), "(GraphInt (-5))");
  // 10 is the highest precedence at which a constructor with an argument stands bare; at 11 it
  // gains parentheses.
  EXPECT_EQ(showAt(10, GraphValue(GraphInt{-5})), "GraphInt (-5)");
  EXPECT_EQ(showAt(11, GraphValue(GraphBool{true})), "(GraphBool True)");
  EXPECT_EQ(showAt(11, GraphValue(GraphText{"flipped"})), "(GraphText \"flipped\")");
  // The two bytes are the UTF-8 form of code point 233, shown as a decimal escape. The \& keeps
  // the digit 1 after it from being read as part of the number. In the C++ source the literal is
  // split for a similar reason: a hex escape would swallow the 1.
  EXPECT_EQ(show(GraphValue(GraphText{"\xC3\xA9" "1"})), "GraphText \"\\233\\&1\"");
  // Without \& the escape \SO followed by H would read as \SOH, which is a different control
  // character.
  EXPECT_EQ(show(GraphValue(GraphText{"\x0EH"})), "GraphText \"\\SO\\&H\"");
  EXPECT_EQ(show(GraphValue(GraphText{"\xC3\xA9"})), "GraphText \"\\233\"");
  EXPECT_EQ(show(GraphValue(GraphText{"\n\t"})), "GraphText \"\\n\\t\"");
  EXPECT_EQ(showAt(11, GraphOp::OpNot), "OpNot");
  EXPECT_EQ(show(std::vector<GraphValue>{GraphInt{1}, GraphBool{true}}), "[GraphInt 1,GraphBool True]");
  EXPECT_EQ(show(std::vector<GraphValue>{}), "[]");
  EXPECT_EQ(show(std::vector<GraphOp>{GraphOp::OpEven, GraphOp::OpShow}), "[OpEven,OpShow]");

  EXPECT_EQ(GraphValue(GraphText{""}), GraphValue(GraphText{""}));
  // The kind counts as well as the content: 0 and false, 1 and true, and the text True and the
  // bool true all stay different.
  EXPECT_NE(GraphValue(GraphInt{0}), GraphValue(GraphBool{false}));
  EXPECT_NE(GraphValue(GraphInt{1}), GraphValue(GraphBool{true}));
  EXPECT_NE(GraphValue(GraphText{"True"}), GraphValue(GraphBool{true}));
  EXPECT_EQ(GraphOp::OpEven, GraphOp::OpEven);
  EXPECT_NE(GraphOp::OpEven, GraphOp::OpShow);
}

GraphNode node(std::string label, GraphSource source, GraphOp op) { return {std::move(label), std::move(source), op}; }
GraphSource from(std::string label) { return SourceNode{std::move(label)}; }
const GraphSource input = SourceInput{};

TEST(Graph, RealizeGraph) {
  using enum GraphOp;
  // The rows pin three rules. Closedness covers the whole list, so a dangling source fails the
  // graph even on a node that the output never reaches. A cycle counts only on the path from the
  // output, and the message names the first label met twice: the path rendered, flipped, is-even,
  // flipped reports "flipped". A label refers to the first node bearing it, so a later duplicate
  // cannot rescue a graph.
  const struct {
    const char* what;
    Graph graph;
    GraphValue in;
    std::string out;
  } cases[] = {
      {"closed on 2", closedGraphExample(), GraphInt{2}, "GraphText \"False\""},
      {"closed on 7", closedGraphExample(), GraphInt{7}, "GraphText \"True\""},
      {"closed on 0", closedGraphExample(), GraphInt{0}, "GraphText \"False\""},
      {"closed on -4", closedGraphExample(), GraphInt{-4}, "GraphText \"False\""},
      {"closed on -1", closedGraphExample(), GraphInt{-1}, "GraphText \"True\""},
      {"closed on a bool", closedGraphExample(), GraphBool{true}, "error: OpEven expected int, got GraphBool True"},
      {"open", openGraphExample(), GraphInt{2}, "error: graph is not closed"},
      {"no nodes", Graph{{}, "rendered"}, GraphInt{2}, "error: graph is not closed"},
      {"output names no node", Graph{{node("rendered", input, OpShow)}, "Rendered"}, GraphInt{2},
       "error: graph is not closed"},
      {"unreached dangling node",
       Graph{{node("rendered", input, OpShow), node("flipped", from("missing"), OpNot)}, "rendered"}, GraphInt{2},
       "error: graph is not closed"},
      {"not closed before a cycle",
       Graph{{node("rendered", from("rendered"), OpNot), node("flipped", from("missing"), OpNot)}, "rendered"},
       GraphInt{2}, "error: graph is not closed"},
      {"two-node cycle from rendered",
       Graph{{node("flipped", from("rendered"), OpNot), node("rendered", from("flipped"), OpNot)}, "rendered"},
       GraphInt{2}, "error: graph cycle at: rendered"},
      {"two-node cycle from flipped",
       Graph{{node("flipped", from("rendered"), OpNot), node("rendered", from("flipped"), OpNot)}, "flipped"},
       GraphText{"x"}, "error: graph cycle at: flipped"},
      {"self loop", Graph{{node("rendered", from("rendered"), OpNot)}, "rendered"}, GraphInt{2},
       "error: graph cycle at: rendered"},
      {"cycle entered from outside",
       Graph{{node("rendered", from("flipped"), OpShow), node("flipped", from("is-even"), OpNot),
              node("is-even", from("flipped"), OpNot)},
             "rendered"},
       GraphInt{2}, "error: graph cycle at: flipped"},
      {"cycle before failing operations",
       Graph{{node("rendered", from("flipped"), OpEven), node("flipped", from("rendered"), OpEven)}, "rendered"},
       GraphInt{2}, "error: graph cycle at: rendered"},
      {"first duplicate serves",
       Graph{{node("rendered", input, OpEven), node("rendered", input, OpShow)}, "rendered"}, GraphInt{4},
       "GraphBool True"},
      {"first duplicate serves even into a cycle",
       Graph{{node("rendered", from("rendered"), OpNot), node("rendered", input, OpShow)}, "rendered"}, GraphInt{4},
       "error: graph cycle at: rendered"},
      {"nodes off the chain are never applied",
       Graph{{node("rendered", input, OpShow), node("flipped", from("is-even"), OpNot),
              node("is-even", from("flipped"), OpEven)},
             "rendered"},
       GraphBool{true}, "GraphText \"True\""},
      {"first failing operation nearest the input",
       Graph{{node("is-even", input, OpEven), node("flipped", from("is-even"), OpEven),
              node("rendered", from("flipped"), OpShow)},
             "rendered"},
       GraphInt{1}, "error: OpEven expected int, got GraphBool False"},
      {"empty label is a label", Graph{{node("", input, OpShow)}, ""}, GraphInt{-3}, "GraphText \"-3\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(realizeGraph(c.graph, c.in)), c.out) << c.what;
    // Closed means that the labels resolve, not that the graph can be evaluated, so the cyclic
    // rows count as closed. graphClosed and realizeGraph have to agree on this.
    EXPECT_EQ(graphClosed(c.graph), c.out != "error: graph is not closed") << c.what;
  }
}

TEST(Graph, LongChainsEvaluateWithoutDeepRecursion) {
  // With a million nodes, one nested call per node could exhaust the stack. On input 2 OpEven
  // gives True, and the 999,999 negations after it give False.
  constexpr int n = 1'000'000;
  Graph chain;
  chain.graphNodes.reserve(n);
  chain.graphNodes.push_back(node("n0", input, GraphOp::OpEven));
  // Each node reads from the one before it and the output is the last, so evaluation has to cover
  // the full list. A label lookup that scanned the list at each step would need time quadratic in
  // n.
  for (int i = 1; i < n; ++i) chain.graphNodes.push_back(node("n" + std::to_string(i), from("n" + std::to_string(i - 1)), GraphOp::OpNot));
  chain.graphOutput = "n" + std::to_string(n - 1);
  // OpEven, then an odd number of negations.
  EXPECT_EQ(outcome(realizeGraph(chain, GraphInt{2})), "GraphBool False");

  // Joins the first node to the last and so makes one ring of the whole chain. The walk starts at
  // the output and meets that label again before any other repeats, so the message names it. This
  // has to follow the check above, because it removes the only node that reads the input.
  chain.graphNodes.front().nodeSource = from(chain.graphOutput);
  EXPECT_EQ(outcome(realizeGraph(chain, GraphInt{2})), "error: graph cycle at: " + chain.graphOutput);
}

TEST(Graph, TextForms) {
  // Fields of a record are separated by a comma and a blank, elements of a list by a comma alone.
  EXPECT_EQ(show(closedGraphExample()),
            "Graph {graphNodes = [GraphNode {nodeLabel = \"is-even\", nodeSource = SourceInput, nodeOp = OpEven},"
            "GraphNode {nodeLabel = \"flipped\", nodeSource = SourceNode \"is-even\", nodeOp = OpNot},"
            "GraphNode {nodeLabel = \"rendered\", nodeSource = SourceNode \"flipped\", nodeOp = OpShow}], "
            "graphOutput = \"rendered\"}");
  EXPECT_EQ(show(openGraphExample()),
            "Graph {graphNodes = [GraphNode {nodeLabel = \"rendered\", nodeSource = SourceNode \"missing\", nodeOp = "
            "OpShow}], graphOutput = \"rendered\"}");
  // A constructor without fields stands bare even at precedence 11, unlike SourceNode below.
  EXPECT_EQ(showAt(11, GraphSource(SourceInput{})), "SourceInput");
  EXPECT_EQ(show(from("is-even")), "SourceNode \"is-even\"");
  EXPECT_EQ(showAt(11, from("is-even")), "(SourceNode \"is-even\")");
  EXPECT_EQ(showAt(11, openGraphExample().graphNodes.front()).front(), '(');
  EXPECT_EQ(show(std::vector<GraphSource>{}), "[]");

  EXPECT_EQ(from("is-even"), from("is-even"));
  EXPECT_NE(from("is-even"), from("flipped"));
  EXPECT_NE(from("is-even"), input);
  EXPECT_NE(node("a", input, GraphOp::OpEven), node("a", input, GraphOp::OpNot));
  EXPECT_EQ(closedGraphExample(), closedGraphExample());
  EXPECT_NE(closedGraphExample(), openGraphExample());
  // Only the output label of the copy is changed, so the inequality can come from that field
  // alone.
  Graph otherOutput = closedGraphExample();
  otherOutput.graphOutput = "flipped";
  EXPECT_NE(closedGraphExample(), otherOutput);
}

TEST(Graph, Report) {
  EXPECT_EQ(graphReport(), "function-graph: ok\nclosed=True\nartifact=False\nopen=rejected\n");
  // The four lines with their newlines count 19 + 12 + 15 + 14 = 60.
  EXPECT_EQ(graphReport().size(), 60u);
  EXPECT_FALSE(graphClosed(openGraphExample()));
  using enum GraphOp;
  // These graphs give the report different outcomes to describe: toBool yields a bool, toInt fails
  // in OpNot, cycle yields nothing and shows yields a text. In toInt the output is y, so x is not
  // reached.
  const Graph toBool{{node("x", input, OpEven)}, "x"};
  const Graph toInt{{node("x", from("y"), OpShow), node("y", input, OpNot)}, "y"};
  const Graph cycle{{node("x", from("x"), OpNot)}, "x"};
  const Graph shows{{node("x", input, OpShow)}, "x"};
  // The rows hold references. A temporary bound to such a member in braced aggregate
  // initialisation lives as long as the array, so a row may call an example function directly.
  const struct {
    const Graph& closed;
    const Graph& open;
    std::string report;
  } cases[] = {
      {toBool, openGraphExample(), "function-graph: ok\nclosed=True\nartifact=wrong-value=GraphBool True\nopen=rejected\n"},
      {cycle, shows, "function-graph: ok\nclosed=True\nartifact=error=graph cycle at: x\nopen=accepted\n"},
      {openGraphExample(), toBool, "function-graph: ok\nclosed=False\nartifact=error=graph is not closed\nopen=accepted\n"},
      {toInt, cycle, "function-graph: ok\nclosed=True\nartifact=error=OpNot expected bool, got GraphInt 2\nopen=rejected\n"},
  };
  // The report evaluates its graphs on the int 2, as the OpNot message shows. For the closed graph
  // a bool result is marked wrong-value and a failure carries its message. The open graph counts
  // as accepted once it yields a value of either kind tried here, a text from shows or a bool from
  // toBool; a cycle is rejected although it is closed.
  for (const auto& c : cases) EXPECT_EQ(graphReportFor(c.closed, c.open), c.report);
}

}  // namespace
}  // namespace corvane::foundation::graph
