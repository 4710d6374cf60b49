// `ring-study-report` over a 20 000-row ledger: the rows are read once and grouped by target once,
// and each of the four files is built in one string.
#include <benchmark/benchmark.h>

#include "bench_world.hpp"
#include "frobbits/academy/ring_ledger.hpp"
#include "frobbits/academy/ring_report.hpp"

namespace {

void BM_RingStudyReport(benchmark::State& state) {
  corvane::bench::BenchWorld world;
  std::string ledger(frobbits::academy::ringStudyHeader);
  const char* targets[] = {"drill-hs-101", "code-hs-001", "seed-2", "retrieval-code-003", "hand-made"};
  for (int i = 0; i < state.range(0); ++i)
    ledger += frobbits::academy::renderRingStudyRow(
        {"20261227T080000000000000000Z", "wrench", targets[i % 5], "policy-v2-" + std::to_string(i % 4), i % 4,
         1 + i % 25, 1 + i % 10, i % 13, i % 2, i % 101, i % 3 == 0, i % 2 ? "soft-assessed" : "compile-confirmed",
         "e-" + std::to_string(i), "2026-12-27T08:00:00Z"});
  world.write(".frobbits-evaluation/ring-studies.tsv", ledger);
  for (auto _ : state) benchmark::DoNotOptimize(frobbits::academy::ringStudyReportRoute());
}
BENCHMARK(BM_RingStudyReport)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
