// `academy-teachers` over a roster of 50 eligible agents and a qualification ledger of 50 000
// rows: both read once, the ledger indexed in one pass.
#include <benchmark/benchmark.h>

#include "bench_world.hpp"
#include "frobbits/academy/teaching/qualification.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace {

// The roster comes first because the ledger rows take their operator names and policy hashes from
// it.
void BM_TeacherListing(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  corvane::bench::BenchWorld world;
  world.write("frobbit.config", "");
  std::vector<frobbits::FrobbitOperator> roster;
  for (int i = 0; i < 50; ++i)
    roster.push_back({"vadire-" + std::to_string(i), frobbits::Rank::Vadire, 0, {"parsing"}, {"pallex"}, 70 + i % 30,
                      10 + i, 0, "policy " + std::to_string(i)});
  (void)frobbits::workboard::writeOperatorProfiles(roster);
  std::string ledger = std::string(frobbits::academy::teaching::qualificationHeader) + "\n";
  for (int i = 0; i < rows; ++i) {
    // Agents repeat every 50 rows and specialisms every 40, so the pairs repeat every 200. The
    // specialism-7 asked for below stands in rows 7, 47, 87, 127 and 167 of each 200, which belong
    // to agents 7, 47, 37, 27 and 17. With 50000 rows that is 1250 matching rows, 250 for each of
    // the five.
    const auto& agent = roster[static_cast<std::size_t>(i % 50)];
    ledger += frobbits::academy::teaching::qualificationRow(
                  {agent.operatorName, "specialism-" + std::to_string(i % 40), i % 3 ? "passed" : "failed", 80,
                   "ev-" + std::to_string(i), frobbits::workboard::agentPolicyHash(agent), "2026-01-01T00:00:00Z"}) +
              "\n";
  }
  world.write(".frobbits-evaluation/teaching-qualifications.tsv", ledger);
  for (auto _ : state) {
    // Only the listing is timed; both files were written before the loop.
    auto report = frobbits::academy::teaching::academyTeachersRoute(std::string("specialism-7"));
    benchmark::DoNotOptimize(report.size());
  }
}
BENCHMARK(BM_TeacherListing)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
