// Provider-call arithmetic, metric reading and the evolution-start and evolution-close commands.
#include <gtest/gtest.h>

#include "frobbits/evolution.hpp"
#include "scratch_world.hpp"

namespace frobbits::evolution {
namespace {

TEST(ProviderCalls, ReservationAndJobCapTables) {
  const std::pair<std::int64_t, std::int64_t> reserve[] = {{-4, 0}, {0, 0},  {1, 1},   {2, 3},   {3, 4},
                                                           {6, 7},  {11, 12}, {12, 13}, {13, 15}, {24, 26},
                                                           {25, 28}, {100, 109}};
  for (const auto& [jobs, calls] : reserve) EXPECT_EQ(providerCallReservation(jobs), calls) << jobs;
  const std::pair<std::int64_t, std::int64_t> cap[] = {{-3, 0}, {0, 0},   {1, 1},   {2, 1},   {3, 2},  {7, 6},
                                                       {13, 12}, {14, 12}, {15, 13}, {26, 24}, {27, 24}, {28, 25},
                                                       {100, 92}};
  for (const auto& [remaining, jobs] : cap) EXPECT_EQ(maxJobsForProviderCalls(remaining), jobs) << remaining;
  // The cap is the largest fitting count: checked against the reservation itself.
  for (std::int64_t r = 1; r < 400; ++r) {
    const auto n = maxJobsForProviderCalls(r);
    EXPECT_LE(providerCallReservation(n), r);
    EXPECT_GT(providerCallReservation(n + 1), r);
  }
  const auto huge = maxJobsForProviderCalls(INT64_MAX);
  EXPECT_LE(providerCallReservation(huge), INT64_MAX);
  EXPECT_GT(huge, 0);
}

TEST(ProviderCalls, ReadMetricTable) {
  const std::string label = "batch-provider-calls:";
  struct Case {
    std::string report;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"batch-provider-calls: 7", 7},
      {"batch-provider-calls:7\n", 7},
      {"batch-provider-calls:   7", 7},
      {"batch-provider-calls: -2", -2},
      {"batch-provider-calls: 7 ", std::nullopt},
      {"batch-provider-calls: 7\r\n", std::nullopt},
      {" batch-provider-calls: 7", std::nullopt},
      {"batch-provider-calls: 7 calls", std::nullopt},
      {"batch-provider-calls: 1.5", std::nullopt},
      {"batch-provider-calls: +4", std::nullopt},
      {"Batch-provider-calls: 7", std::nullopt},
      {"", std::nullopt},
      {"batch-provider-calls: 99999999999999999999", std::nullopt},
      {"x\nbatch-provider-calls: 4\nbatch-provider-calls: 9", 4},
      {"batch-provider-calls: many\nbatch-provider-calls: 5", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(readMetric(label, c.report), c.value) << c.report;
}

TEST(ProviderCalls, ObservedCallsTable) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"batch-provider-calls: 7\nbatch-estimate-calls: 2\n", 9},
      {"batch-provider-calls: 7\n", 7},
      {"batch-estimate-calls: 2\n", 13},
      {"nothing\n", 13},
      {"batch-provider-calls: 7 \nbatch-estimate-calls: 2\n", 13},
  };
  for (const auto& [report, calls] : cases) EXPECT_EQ(observedProviderCalls(13, report), calls) << report;
}

TEST(EvolutionStart, OpensASessionAndLogsTheStart) {
  testing::EvaluationWorld world("2025-03-07T14:15:00Z");
  EXPECT_EQ(evolutionStartRoute(" 40"),
            "evolution-start: ok\nsession-id: 20250307T141500Z\nstatus: active\nallocated-provider-calls: 40\n"
            "used-provider-calls: 0\nremaining-provider-calls: 40\njobs: 0\nbatches: 0\nupdated: 20250307T141500Z\n");
  EXPECT_EQ(world.evaluationFile("evolution-events.log"), "20250307T141500Z\t20250307T141500Z\tstart\t40\t0\t40\n");
  EXPECT_EQ(evolutionStartRoute("3"),
            "evolution-start: failed\nerror: active session already exists: 20250307T141500Z");
}

TEST(EvolutionStart, RefusesAnythingButAPositiveCountAndTouchesNothing) {
  for (const char* arg : {"40 ", "0", "-1", "1.5", "+4", "x", "", "99999999999999999999"}) {
    testing::EvaluationWorld world;
    EXPECT_EQ(evolutionStartRoute(arg), "evolution-start expects a positive Mirelant provider-call allocation") << arg;
    EXPECT_FALSE(std::filesystem::exists(world.evaluationRoot())) << arg;
  }
}

TEST(EvolutionClose, ClosesTwiceAndFailsWithoutSession) {
  testing::EvaluationWorld world("2025-03-07T14:15:00Z");
  EXPECT_EQ(evolutionCloseRoute(),
            "evolution-close: failed\nerror: no evolution session; run evolution-start <calls>");
  ASSERT_TRUE(startEvolutionSession(4));
  const std::string closed =
      "evolution-close: ok\nsession-id: 20250307T141500Z\nstatus: closed\nallocated-provider-calls: 4\n"
      "used-provider-calls: 0\nremaining-provider-calls: 4\njobs: 0\nbatches: 0\nupdated: 20250307T141500Z\n";
  EXPECT_EQ(evolutionCloseRoute(), closed);
  EXPECT_EQ(evolutionCloseRoute(), closed);
  EXPECT_EQ(world.evaluationFile("evolution-events.log"), "20250307T141500Z\t20250307T141500Z\tstart\t4\t0\t4\n");
}

TEST(EvolutionSessionLines, OverspentSessionShowsNoNegativeRemainder) {
  EXPECT_NE(renderSession("h", EvolutionSession{"i", "active", 3, 9, 0, 0, "u"}).find("remaining-provider-calls: 0\n"),
            std::string::npos);
}

}  // namespace
}  // namespace frobbits::evolution
