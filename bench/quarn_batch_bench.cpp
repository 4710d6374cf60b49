// A 20-job workboard batch that finishes in one work run, against the Quarn stand-in: one
// resolver run and 81 Quarn runs (20 submits, two status rounds of 20, one work run, 20
// collects). No resolution happens inside the rounds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "corvane/core/files.hpp"
#include "frobbit/quarn_batch.hpp"

namespace {

namespace fs = std::filesystem;

void BM_QuarnBatchOfTwentyJobs(benchmark::State& state) {
  std::string tmpl = (corvane::files::tempDirectory() / "corvane-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) state.SkipWithError("no temporary folder");
  const fs::path root = fs::canonical(tmpl);
  const fs::path standins = CORVANE_STANDIN_DIR;
  (void)corvane::files::writeFileAtomic(root / "frobbit.config",
                                        "runtime=" + (standins / "resolver").string() + "\npallex-authority=p\n");
  (void)corvane::files::writeFileAtomic(root / "standin-world/programs.map", "quarn=" + (standins / "quarn").string() + "\n");
  const fs::path previous = fs::current_path();
  fs::current_path(root);
  ::setenv("CORVANE_STANDIN_WORLD", (root / "standin-world").c_str(), 1);
  std::vector<frobbit::BatchJob> jobs;
  for (int i = 1; i <= 20; ++i) jobs.push_back({"job-" + std::to_string(i), "payload " + std::to_string(i)});
  int round = 0;
  for (auto _ : state) {
    ::setenv("CORVANE_QUARN_JOBS", (root / ("jobs-" + std::to_string(round++))).c_str(), 1);
    auto r = frobbit::submitWorkboardBatchViaQuarn(jobs);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r.ok());
  }
  fs::current_path(previous);
  ::unsetenv("CORVANE_STANDIN_WORLD");
  ::unsetenv("CORVANE_QUARN_JOBS");
  fs::remove_all(root);
}
BENCHMARK(BM_QuarnBatchOfTwentyJobs)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
