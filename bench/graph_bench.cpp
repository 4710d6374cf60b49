// The closedness test and the evaluator over a closed chain: both are linear in the nodes.
#include <benchmark/benchmark.h>

#include <string>

#include "corvane/foundation/graph.hpp"

namespace {

using namespace corvane::foundation::graph;

// Each node after n0 reads the one before it, and the last is the output: chainOf(3) gives n0 from
// the source input, n1 negating n0, n2 negating n1, and output n2. n must be at least 1, because
// n0 is added regardless and the output is named from n - 1.
Graph chainOf(int n) {
  Graph graph;
  graph.graphNodes.reserve(static_cast<std::size_t>(n));
  graph.graphNodes.push_back({"n0", SourceInput{}, GraphOp::OpEven});
  for (int i = 1; i < n; ++i)
    graph.graphNodes.push_back({"n" + std::to_string(i), SourceNode{"n" + std::to_string(i - 1)}, GraphOp::OpNot});
  graph.graphOutput = "n" + std::to_string(n - 1);
  return graph;
}

void BM_GraphClosedChain(benchmark::State& state) {
  const Graph graph = chainOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(graphClosed(graph));
  // Complexity() fits its growth curve against this N, here the node count.
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GraphClosedChain)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_RealizeGraphChain(benchmark::State& state) {
  const Graph graph = chainOf(static_cast<int>(state.range(0)));
  const GraphValue input = GraphInt{2};
  for (auto _ : state) benchmark::DoNotOptimize(realizeGraph(graph, input));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RealizeGraphChain)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
