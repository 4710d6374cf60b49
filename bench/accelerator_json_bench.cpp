// The accelerator's state printer and reader over a state of about 10 MB: both must stay
// linear in the text (20 MB/s or better).
#include <benchmark/benchmark.h>

#include "accelerator/json_print.hpp"
#include "accelerator/json_read.hpp"

namespace {

using namespace accelerator;

// Slots of three tracks each, with the texts and records a worked state carries.
Json bigState() {
  // 3,700 slots with three tracks each make 11,100 cells. That count sets the size of the rendered
  // text, so changing it or the strings below shifts the time per iteration of both benchmarks.
  std::vector<Json> slots;
  for (int i = 1; std::size_t(i) <= 3700; ++i) {
    std::vector<JMember> agents;
    for (const char* name : {"ed", "edd", "eddy"}) {
      // The strings hold newlines, tabs, quotes and a non-ASCII letter, so printer and reader also
      // go through their escaping work and not just plain copying.
      agents.emplace_back(name, jobject({
          {"accepted", jobject({{"created_at", jstring("2026-12-27T07:00:00Z")}, {"status", jstring("accepted")},
                                {"patch", jstring("--- a/src/Main.hs\n+++ b/src/Main.hs\n@@ -1 +1 @@\n-x\n+y\n")},
                                {"sequence", jnumber(i)}, {"note", jnull()}})},
          {"attempts", jarray({jobject({{"status", jstring("failed")}, {"error", jstring("tab\there \"quoted\"")}})})},
          {"lookahead", jstring("n+2 lookahead: terminal after next; residual risk and stop conditions.")},
          {"notes", jstring("seeded from Accelerator.Runtime linear plan; agent=ed; cadence n/n+1/n+2")},
          {"owned_paths", jarray({jstring("src/"), jstring("tracks/b/ed")})},
          {"patch_goal", jstring("Fix the greeting \xC3\xA9")},
          {"plan", jstring("n+1 plan for next slot: step")},
          {"responsibility", jstring("Fix the greeting")},
      }));
    }
    slots.push_back(jobject({{"agents", jobject(std::move(agents))}, {"index", jnumber(i)},
                             {"objective", jstring("objective")}, {"status", jstring("open")}}));
  }
  return jobject({{"format", jstring("QX_FORK_ACCELERATOR_V1")}, {"slots", jarray(std::move(slots))}});
}

// The state is built before the loop, so the timing covers printing and not construction.
void BM_AcceleratorRenderJson(benchmark::State& state) {
  const Json value = bigState();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = renderJson(value);
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
  }
  // The total of all rendered text turns the measured time into bytes per second, the figure the
  // target rate is stated in.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_AcceleratorRenderJson)->Unit(benchmark::kMillisecond);

void BM_AcceleratorParseJson(benchmark::State& state) {
  // Rendered once up front, so the reader gets the printer's own output and the rendering is not
  // timed.
  const std::string text = renderJson(bigState());
  for (auto _ : state) {
    auto value = parseJson(text);
    benchmark::DoNotOptimize(value.ok());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  // Reports the input size in millions of bytes, which shows whether the state still has the
  // intended size.
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_AcceleratorParseJson)->Unit(benchmark::kMillisecond);

}  // namespace
