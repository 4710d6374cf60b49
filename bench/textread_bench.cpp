// Reading a route entry back from a large text form: a 1 MiB entry with long escaped texts,
// wrapped in 100,000 pairs of parentheses. Reading is one pass over the input.
#include <benchmark/benchmark.h>

#include "corvane/core/textform.hpp"
#include "corvane/core/textread.hpp"

namespace bench_textread {

// The shape of a route self-description entry.
struct Route {
  std::string routeOption;
  std::vector<std::string> routeArgs;
  std::string routePrecog;
};
CORVANE_RECORD(Route, routeOption, routeArgs, routePrecog)

std::string largeEntry() {
  Route route;
  std::string chunk = "line with \"quotes\", a tab\t, \xC3\xA9" "1 and \\ backslashes\n";
  while (route.routePrecog.size() < 500 * 1024) route.routePrecog += chunk;
  route.routeOption = route.routePrecog.substr(0, 1000);
  for (int i = 0; i < 200; ++i) route.routeArgs.push_back(route.routePrecog.substr(0, 1024));
  std::string text = std::string(100000, '(') + corvane::textform::show(route) + std::string(100000, ')');
  return text;
}

void BM_ReadLargeRouteEntry(benchmark::State& state) {
  const std::string text = largeEntry();
  for (auto _ : state) {
    auto r = corvane::textform::readsPrec<Route>(0, text);
    if (!r) state.SkipWithError("the entry did not read");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["input_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadLargeRouteEntry)->Unit(benchmark::kMillisecond);

// A list of pairs whose first components each stand inside a run of n "(" : reading must stay
// linear in n (16,000 takes about twice as long as 8,000).
void BM_ReadPairsOpenedByARun(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::string text = "[";
  for (int i = 0; i < 4; ++i) text += (i ? "," : "") + std::string(n, '(') + "\"a\"" + std::string(n - 1, ')') + ",1)";
  text += "]";
  for (auto _ : state) {
    auto r = corvane::textform::readList<std::pair<std::string, std::int64_t>>(text);
    if (!r) state.SkipWithError("the list did not read");
    benchmark::DoNotOptimize(r);
  }
  state.counters["opening_parens"] = static_cast<double>(n);
}
BENCHMARK(BM_ReadPairsOpenedByARun)->Arg(8000)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace bench_textread
