// Workboard readiness on a complete root with a large board: every command pays for it first.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_world.hpp"
#include "corvane/core/files.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/turn.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;

using corvane::bench::BenchWorld;

// The first argument is the number of finished rows on the board, the second the number of
// submitted jobs in the world's job file.
void BM_ReadinessOnCompleteRoot(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int submitted = static_cast<int>(state.range(1));
  BenchWorld world;
  std::string jobsText = "job-id\trank\treward\tcall-budget\trisk\tskills\ttitle\tdeliverable\n";
  for (int i = 0; i < submitted; ++i)
    jobsText += "dyn-" + std::to_string(i) + "\tfrobbit\t10\t5\t1\thaskell,compile-triage\ttitle " + std::to_string(i) +
                "\tdeliverable text\n";
  world.write(".frobbits-evaluation/world-jobs.tsv", jobsText);
  std::string board = "job-id\tstatus\tupdated\toperator\tresult-ref\tevidence-ref\tquarn-job-id\tnotes\n";
  for (int i = 0; i < rows; ++i)
    board += "old-" + std::to_string(i) + "\tcompleted\t2026-01-01T00:00:00Z\twrench\treturns\\r.txt\tev\tq-1\tnotes\n";
  world.write(".frobbits-evaluation/workboard.tsv", board + "\n");
  // This untimed call does whatever first-time setup the root needs, so the loop measures a root
  // that is already ready. After SkipWithError the loop body does not run.
  if (!frobbits::workboard::ensureWorkboardReady()) state.SkipWithError("readiness failed");
  for (auto _ : state) benchmark::DoNotOptimize(frobbits::workboard::ensureWorkboardReady().ok());
}
BENCHMARK(BM_ReadinessOnCompleteRoot)->Args({10000, 1000})->Unit(benchmark::kMillisecond);

// A whole turn without a job id on that board: every open job scored against every admitted
// agent, then one assignment. The board is put back before each run.
void BM_TurnOnLargeBoard(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int submitted = static_cast<int>(state.range(1));
  BenchWorld world;
  std::string jobsText;
  for (int i = 0; i < submitted; ++i)
    jobsText += "dyn-" + std::to_string(i) + "\tfrobbit\t10\t5\t1\thaskell,compile-triage\ttitle\tdeliverable\n";
  world.write(".frobbits-evaluation/world-jobs.tsv", jobsText);
  std::string board = "job-id\tstatus\tupdated\toperator\tresult-ref\tevidence-ref\tquarn-job-id\tnotes\n";
  const char* agents[] = {"wrench", "patchbit", "ledger", "quartz", "solder", "arbiter"};
  // Finished jobs go round the six agents in turn, so 10000 rows give the first four 1667 each and
  // the last two 1666.
  for (int i = 0; i < rows; ++i)
    board += "old-" + std::to_string(i) + "\tcompleted\t2026-01-01T00:00:00Z\t" + agents[i % 6] + "\t\t\t\tnotes\n";
  world.write(".frobbits-evaluation/workboard.tsv", board + "\n");
  if (!frobbits::workboard::ensureWorkboardReady()) state.SkipWithError("readiness failed");
  // Read only after readiness has succeeded, so the saved text includes what that call wrote to
  // the board, and restoring it does not bring back an unprepared one.
  const std::string ready = files::readFile(".frobbits-evaluation/workboard.tsv").valueOr("");
  // A fixed answer keeps the cost of producing a real result out of the measured turn.
  const auto realize = [](const frobbits::WorldJob&) { return std::string("realized"); };
  for (auto _ : state) {
    // A turn changes the board, so without this reset later iterations would start from the
    // assignments of earlier ones. The clock stops so that the write is not counted.
    state.PauseTiming();
    (void)files::writeFileAtomic(".frobbits-evaluation/workboard.tsv", ready);
    state.ResumeTiming();
    // With no job id given, the turn has to choose the job itself.
    benchmark::DoNotOptimize(frobbits::workboard::workboardTurnRoute(std::nullopt, realize));
  }
}
BENCHMARK(BM_TurnOnLargeBoard)->Args({10000, 1000})->Unit(benchmark::kMillisecond);

}  // namespace
