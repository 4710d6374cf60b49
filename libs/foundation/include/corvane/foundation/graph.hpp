#pragma once
// The Foundation dataflow graph: values that flow through a graph, the three node operations,
// graphs of labelled nodes that each read the graph input or another node, the closedness
// test and the evaluator, two example graphs and a fixed report. Every failure is a message
// text passed on unchanged; nothing here throws or keeps state.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"

namespace corvane::foundation::graph {

struct GraphInt {
  std::int64_t value = 0;
};
CORVANE_POSITIONAL(GraphInt, value)

struct GraphBool {
  bool value = false;
};
CORVANE_POSITIONAL(GraphBool, value)

struct GraphText {
  std::string value;
};
CORVANE_POSITIONAL(GraphText, value)

using GraphValue = std::variant<GraphInt, GraphBool, GraphText>;

CORVANE_ENUM(GraphOp, OpEven, OpNot, OpShow)

// Applies one operation to one value: "OpEven expected int, got ..." or "OpNot expected bool,
// got ..." with the value's plain text form when the value does not fit.
Result<GraphValue> applyOp(GraphOp op, const GraphValue& value);

// The node's operation reads the graph input.
struct SourceInput {};
CORVANE_POSITIONAL(SourceInput)

// The node's operation reads the value of the first node that bears `label`.
struct SourceNode {
  std::string label;
};
CORVANE_POSITIONAL(SourceNode, label)

using GraphSource = std::variant<SourceInput, SourceNode>;

struct GraphNode {
  std::string nodeLabel;
  GraphSource nodeSource;
  GraphOp nodeOp = GraphOp::OpEven;
};
CORVANE_RECORD(GraphNode, nodeLabel, nodeSource, nodeOp)

// Building a graph enforces nothing: duplicate labels, dangling labels and cycles can all be
// built. Where labels repeat, a label names the first node that bears it.
struct Graph {
  std::vector<GraphNode> graphNodes;
  std::string graphOutput;
};
CORVANE_RECORD(Graph, graphNodes, graphOutput)

// True when the output label and the source label of every node name a node of the graph.
bool graphClosed(const Graph& graph);

// The value of the output node for `input`, or the first failure: "graph is not closed", then
// "graph cycle at: " and the first label reached twice on the way from the output back to the
// input, then the failure of the first operation applied (the one nearest the input). Only
// the nodes on the output's chain are applied. Linear in the number of nodes, and a loop, so
// a chain as long as the node list needs no stack.
Result<GraphValue> realizeGraph(const Graph& graph, const GraphValue& input);

// is-even (the input, OpEven), flipped (is-even, OpNot), rendered (flipped, OpShow); output
// rendered. Built once.
const Graph& closedGraphExample();
// One node rendered reading the missing node "missing" with OpShow: not closed.
const Graph& openGraphExample();

// The report over two graphs: "function-graph: ok", "closed=" and whether the first is closed,
// "artifact=" and the outcome of the first on GraphInt 2, "open=" and whether the second gives
// a value on GraphInt 2; each line ends with a line feed.
std::string graphReportFor(const Graph& closed, const Graph& open);
// graphReportFor over the two examples, built once.
const std::string& graphReport();

}  // namespace corvane::foundation::graph
