// The locked whole-file update over a large ledger: one read, one change, one write.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "corvane/core/files.hpp"

namespace {

using namespace corvane;

void BM_LockedUpdateLargeLedger(benchmark::State& state) {
  const auto rows = static_cast<int>(state.range(0));
  std::string tmpl = (files::tempDirectory() / "corvane-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) state.SkipWithError("no temporary folder");
  const files::fs::path ledger = files::fs::path(tmpl) / "workboard.tsv";
  std::string text = "job-id\tstatus\tupdated\toperator\tresult-ref\tevidence-ref\tquarn-job-id\tnotes\n";
  for (int i = 0; i < rows; ++i)
    text += "job-" + std::to_string(i) + "\topen\t2026-01-01T00:00:00Z\tfrobbit-a\t\t\t\tnotes about this job\n";
  (void)files::writeFileAtomic(ledger, text);
  int n = 0;
  for (auto _ : state) {
    auto r = files::lockedUpdate(ledger, [&](std::string& s) -> Result<void> {
      // The counter moves the search target along the ledger, so the scan length varies: with 1000
      // rows, the first iteration looks for job-0 and the thousandth for job-999. The tab after
      // the number keeps job-1 from matching job-10.
      const auto at = s.find("job-" + std::to_string(n++ % rows) + "\topen");
      if (at != std::string::npos) s.replace(at, 0, "");
      // The ledger is not restored between iterations, so each update works on a text one row
      // longer than the last.
      s += "job-new\topen\t\t\t\t\t\t\n";
      return success();
    });
    benchmark::DoNotOptimize(r.ok());
  }
  // One item is one whole update, not one row.
  state.SetItemsProcessed(state.iterations());
  files::fs::remove_all(tmpl);
}
BENCHMARK(BM_LockedUpdateLargeLedger)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
