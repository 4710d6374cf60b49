// One target section's charts and legend over 10 000 runs: the series and points are built in
// one pass with maps, so the cost grows with the rows, not with rows times series.
#include <benchmark/benchmark.h>

#include "frobbits/academy/ring_report/html.hpp"

namespace {

namespace rh = frobbits::academy::ring_html;
using frobbits::academy::RingStudyRow;

std::vector<RingStudyRow> manyRows(int count) {
  std::vector<RingStudyRow> rows;
  for (int i = 0; i < count; ++i)
    rows.push_back({"s", "a", "code-hs-001", "policy-v2-" + std::to_string(i % 9), i % 4, 1 + i % 25, 1 + i % 10,
                    i % 17, 1, i % 101, i % 3 == 0, i % 2 ? "soft-assessed" : "structured-signals", "e", "t"});
  return rows;
}

void BM_RingSectionCharts(benchmark::State& state) {
  const auto rows = manyRows(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto text = rh::renderLegend(rows);
    text += rh::renderSuccessSvg([](const RingStudyRow& r) { return r.ringRowDepth; }, "Ring depth", rows);
    text += rh::renderSuccessSvg([](const RingStudyRow& r) { return r.ringRowIterationMax; }, "Iteration maximum", rows);
    text += rh::renderCostSvg(rows);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_RingSectionCharts)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
