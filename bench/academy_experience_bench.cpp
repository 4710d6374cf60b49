// Recording into an experience ledger that already holds many rows: one pass over the ledger
// under its lock, then one appended line.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_world.hpp"
#include "corvane/core/files.hpp"
#include "frobbits/academy/experience.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;

void BM_RecordIntoLargeExperienceLedger(benchmark::State& state) {
  // Ledger size before each timed call; the registration below runs it with 50,000 rows.
  const int rows = static_cast<int>(state.range(0));
  bench::BenchWorld world;
  const fs::path root = world.root();
  fs::create_directories(root / ".frobbits-evaluation");
  std::string ledger = std::string(frobbits::academy::experienceHeader) + "\n";
  // Four rows in a row share a session, so row 5 belongs to session-1 but has its own proposal
  // number. The 300-character text gives the rows a realistic weight.
  for (int i = 0; i < rows; ++i)
    ledger += frobbits::academy::experienceRow({"session-" + std::to_string(i / 4) + "-proposal-" + std::to_string(i),
                                                "wrench", "session-" + std::to_string(i / 4), "assessment", "parsing",
                                                "accepted", "careful reading", "hasty edits", "two drills",
                                                std::string(300, 'm'), "ev-" + std::to_string(i), 70,
                                                "2026-01-01T00:00:00Z"}) +
              "\n";
  const fs::path path = root / ".frobbits-evaluation/academy-experience.tsv";
  int n = 0;
  for (auto _ : state) {
    // Each call appends a line, so the ledger is put back to its starting size outside the timed
    // part; otherwise later iterations would scan more rows than earlier ones.
    state.PauseTiming();
    (void)files::writeFileAtomic(path, ledger);
    state.ResumeTiming();
    // The counter gives each call an id not yet in the ledger, so it is never a repeat of an
    // earlier record.
    auto r = frobbits::academy::recordInstitutionExperience("new-" + std::to_string(n++), "wrench", "museum-study",
                                                            "k", "observed", "m", "e", 0);
    benchmark::DoNotOptimize(r.ok());
  }
}
BENCHMARK(BM_RecordIntoLargeExperienceLedger)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
