// Recording a repair into a repair memory that already holds many rows: one pass over the ledger.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_world.hpp"
#include "corvane/core/files.hpp"
#include "frobbits/memory/writeback.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;

void BM_RecordIntoLargeRepairMemory(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  bench::BenchWorld world;
  const fs::path root = world.root();
  fs::create_directories(root / ".frobbits-evaluation/memory");
  std::string ledger = frobbits::memory::repairHeader;
  // Every row is given 600 characters of context and 900 of change, so 10000 rows carry about 15
  // MB of those two fields before any other text.
  for (int i = 0; i < rows; ++i)
    ledger += frobbits::memory::renderRepairRow(
        {"E" + std::to_string(i), std::string(600, 'c'), std::string(900, 'd'), "compile-confirmed", "ev-" + std::to_string(i)},
        "2026-01-01T00:00:00Z");
  const fs::path path = root / ".frobbits-evaluation/memory/repair-summaries.tsv";
  int n = 0;
  for (auto _ : state) {
    // Put the original ledger back outside the timed part, so each iteration meets the same row
    // count and does not find the repair recorded by the one before.
    state.PauseTiming();
    (void)files::writeFileAtomic(path, ledger);
    state.ResumeTiming();
    auto r = frobbits::memory::recordCompileConfirmedRepair(
        {"new", "context " + std::to_string(n), "change", "compile-confirmed", "ev-new-" + std::to_string(n)});
    // Gives the next repair a different context and evidence id.
    ++n;
    benchmark::DoNotOptimize(r.ok());
  }
}
BENCHMARK(BM_RecordIntoLargeRepairMemory)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
