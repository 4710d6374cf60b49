// trimReport over a 1 MiB reply with 10,000 block start lines in one stretch and no passing
// block: the pick must stay linear in the reply, not quadratic in the number of start lines.
#include <benchmark/benchmark.h>

#include "frobbits/text.hpp"

namespace {

void BM_TrimReportManyStartLines(benchmark::State& state) {
  std::string reply;
  const std::string filler(90, 'x');
  for (int i = 0; i < 10000; ++i) reply += "PHASE-INJECT: " + filler + "\n";
  reply += "FINAL: the other markers never come\n";
  for (auto _ : state) benchmark::DoNotOptimize(frobbits::trimReport(reply));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_TrimReportManyStartLines)->Unit(benchmark::kMillisecond);

}  // namespace
