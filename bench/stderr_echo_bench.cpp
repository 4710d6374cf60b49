// The child runner's line-by-line echo of standard error: a compiler that prints many short
// lines, and one that prints a very long line, both cost time linear in what they print.
#include <benchmark/benchmark.h>

#include "corvane/core/process.hpp"

namespace {

using namespace corvane;

void runEcho(benchmark::State& state, const std::string& script) {
  for (auto _ : state) {
    std::size_t lines = 0;
    process::Spec spec{.argv = {"/bin/sh", "-c", script}};
    spec.onStderrLine = [&](const std::string&) { ++lines; };
    auto r = process::run(spec);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_StderrEchoShortLines(benchmark::State& state) {
  // Lines of eight bytes, read in large pieces.
  runEcho(state, "yes 1234567 | head -c " + std::to_string(state.range(0)) + " >&2");
}
BENCHMARK(BM_StderrEchoShortLines)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_StderrEchoOneLongLine(benchmark::State& state) {
  runEcho(state, "head -c " + std::to_string(state.range(0)) + " /dev/zero | tr '\\0' x >&2");
}
BENCHMARK(BM_StderrEchoOneLongLine)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
