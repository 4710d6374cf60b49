/*
 * Evaluates small graphs in which a node reads either the graph's input or the result of another
 * node named by label. A run first indexes the labels and checks that each one referred to exists,
 * then walks from the output back to the input, and finally applies the operations in the opposite
 * direction. Since a node has a single source, the path is a simple chain. Missing labels, cycles
 * and operand type mismatches come back as error results.
 */
#include "corvane/foundation/graph.hpp"

#include <string_view>
#include <functional>

namespace corvane::foundation::graph {

namespace {

using textform::show;

// Null means that the node reads the graph's input, which is what ends the walk in realizeGraph.
const std::string* sourceLabel(const GraphNode& node) {
  if (const auto* source = std::get_if<SourceNode>(&node.nodeSource)) return &source->label;
  return nullptr;
}

}  // namespace

// OpEven and OpNot insist on their operand type, while OpShow accepts all three kinds and hands
// text back unchanged.
Result<GraphValue> applyOp(GraphOp op, const GraphValue& value) {
  switch (op) {
    case GraphOp::OpEven:
      if (const auto* n = std::get_if<GraphInt>(&value)) return GraphValue(GraphBool{n->value % 2 == 0});
      return fail("OpEven expected int, got " + show(value));
    case GraphOp::OpNot:
      if (const auto* b = std::get_if<GraphBool>(&value)) return GraphValue(GraphBool{!b->value});
      return fail("OpNot expected bool, got " + show(value));
    case GraphOp::OpShow:
      if (const auto* n = std::get_if<GraphInt>(&value)) return GraphValue(GraphText{std::to_string(n->value)});
      if (const auto* b = std::get_if<GraphBool>(&value)) return GraphValue(GraphText{b->value ? "True" : "False"});
      return value;
  }
  return value;
}

namespace {

// Each label to the position of the first node that bears it: an open-addressing table over
// the node list, built once per call, so a graph of n nodes costs O(n).
class FirstNodeIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Only a reference to the node list is kept, so the list must outlive the index and stay
  // unchanged while it is in use.
  explicit FirstNodeIndex(const std::vector<GraphNode>& nodes) : nodes_(nodes) {
    // The table has at least twice as many slots as there are nodes, so an empty slot always
    // remains to stop a probe. Eight nodes fit in 16 slots; nine need 32.
    std::size_t size = 16;
    while (size < 2 * nodes.size()) size *= 2;
    slots_.assign(size, kNone);
    mask_ = size - 1;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      std::size_t& slot = slotFor(nodes[i].nodeLabel);
      // A later node with the same label finds the slot taken and leaves it, which is how the
      // first one wins.
      if (slot == kNone) slot = i;
    }
  }

  // The cast only lets the lookup share slotFor; the slot is returned by value and nothing is
  // written.
  std::size_t find(std::string_view label) const { return const_cast<FirstNodeIndex*>(this)->slotFor(label); }

 private:
  // Gives the slot that holds the label or, if it is absent, the empty slot where it would go. The
  // mask replaces a modulo and works only because the size is a power of two.
  std::size_t& slotFor(std::string_view label) {
    std::size_t at = std::hash<std::string_view>{}(label) & mask_;
    while (slots_[at] != kNone && nodes_[slots_[at]].nodeLabel != label) at = (at + 1) & mask_;
    return slots_[at];
  }

  const std::vector<GraphNode>& nodes_;
  std::vector<std::size_t> slots_;
  std::size_t mask_ = 0;
};

// Checks the sources of all nodes, including those the output never reaches, so one dangling label
// in an unused node makes the whole graph open.
bool closedOver(const Graph& graph, const FirstNodeIndex& index) {
  if (index.find(graph.graphOutput) == FirstNodeIndex::kNone) return false;
  for (const auto& node : graph.graphNodes)
    if (const auto* label = sourceLabel(node); label && index.find(*label) == FirstNodeIndex::kNone) return false;
  return true;
}

}  // namespace

bool graphClosed(const Graph& graph) { return closedOver(graph, FirstNodeIndex(graph.graphNodes)); }

Result<GraphValue> realizeGraph(const Graph& graph, const GraphValue& input) {
  const FirstNodeIndex index(graph.graphNodes);
  if (!closedOver(graph, index)) return fail("graph is not closed");

  // Down from the output to the node that reads the input. A label names exactly one node,
  // so a label reached again is a node reached again.
  std::vector<bool> onChain(graph.graphNodes.size(), false);
  std::vector<const GraphNode*> chain;
  std::string_view label = graph.graphOutput;
  for (;;) {
    // This can't be kNone: closedOver has already found the output label and every source label,
    // so the position is valid for onChain and graphNodes.
    const std::size_t at = index.find(label);
    // Without this test a node that reads itself, directly or through others, would keep the loop
    // running forever. A cycle off the output's chain is not noticed.
    if (onChain[at]) return fail("graph cycle at: " + std::string(label));
    onChain[at] = true;
    const GraphNode& node = graph.graphNodes[at];
    chain.push_back(&node);
    const auto* next = sourceLabel(node);
    if (!next) break;
    label = *next;
  }

  // Back out, the node nearest the input first.
  GraphValue value = input;
  // For the closed example and input 2 the values run 2, True, False and finally the text "False".
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto applied = applyOp((*it)->nodeOp, value);
    if (!applied) return applied;
    value = std::move(applied).value();
  }
  return value;
}

const Graph& closedGraphExample() {
  static const Graph graph{{
                               {"is-even", SourceInput{}, GraphOp::OpEven},
                               {"flipped", SourceNode{"is-even"}, GraphOp::OpNot},
                               {"rendered", SourceNode{"flipped"}, GraphOp::OpShow},
                           },
                           "rendered"};
  return graph;
}

const Graph& openGraphExample() {
  static const Graph graph{{{"rendered", SourceNode{"missing"}, GraphOp::OpShow}}, "rendered"};
  return graph;
}

// The open graph contributes only whether it ran, so its error text does not show up in the
// report.
std::string graphReportFor(const Graph& closed, const Graph& open) {
  const GraphValue input = GraphInt{2};
  std::string report = "function-graph: ok\n";
  report += std::string("closed=") + (graphClosed(closed) ? "True" : "False") + "\n";
  report += "artifact=";
  if (const auto result = realizeGraph(closed, input); !result)
    report += "error=" + result.error();
  else if (const auto* text = std::get_if<GraphText>(&result.value()))
    report += text->value;
  else
    report += "wrong-value=" + show(result.value());
  report += "\n";
  report += std::string("open=") + (realizeGraph(open, input) ? "accepted" : "rejected") + "\n";
  return report;
}

const std::string& graphReport() {
  static const std::string report = graphReportFor(closedGraphExample(), openGraphExample());
  return report;
}

}  // namespace corvane::foundation::graph
