#include "frobbits/workboard/realize_plan.hpp"

#include <gtest/gtest.h>

#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/realize.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

using frobbits::testing::ScratchWorld;

const WorldJob kSeedJob{"job-seed-l2-eval-001", "t", "assigned", Rank::Vadire, {}, 0, 1, 0, "d"};

TEST(RealizePlan, SeedJobsGetTheirCommandNote) {
  ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  ASSERT_TRUE(updateWorkboardJob(kSeedJob.jobId, [](WorkboardRow r) {
    r.rowStatus = "assigned";
    r.rowOperator = "ledger";
    return r;
  }));
  EXPECT_EQ(realizeAssignedJob(kSeedJob),
            "provider: pallex seed route\noperator: ledger (vadire)\n"
            "note: run frobbits seed-run-level-2 for job job-seed-l2-eval-001\n");
  // The note runs nothing: the job stays assigned.
  EXPECT_EQ(readWorkboardRows()->at(9).rowStatus, "assigned");
  // A row that names no known agent shows the empty name and the lowest rank.
  EXPECT_EQ(realizationPlan("", Rank::PreFrobbit, "pacing-seed", kSeedJob),
            "provider: pallex seed route\noperator:  (pre-frobbit)\n"
            "note: run frobbits seed-run-level-2 for job job-seed-l2-eval-001\n");
}

TEST(RealizePlan, DrillOfACompilerJob) {
  const std::pair<std::string, std::optional<std::int64_t>> stages[] = {
      {"drill-compile-stage-4", 4},   {"drill-compile-stage-004", 4}, {"drill-compile-stage-0004", 4},
      {"drill-compile-stage- 3", 3},  {"drill-compile-stage-(0x2)", 2}, {"drill-compile-stage--1", -1},
      {"drill-compile-stage-", {}},   {"drill-compile-stage-3 ", {}},  {"drill-compile-stage-2.5", {}},
      {"Drill-compile-stage-2", {}},  {"drill-hs-101", {}},
  };
  for (const auto& [id, stage] : stages) EXPECT_EQ(drillStageFromWorkboardJobId(id), stage) << id;
  for (int stage = 1; stage <= 7; ++stage)
    EXPECT_EQ(canonicalDrillForWorkboardJob("drill-compile-stage-" + std::to_string(stage)),
              "drill-hs-" + std::to_string(stage) + "01");
  for (const char* none : {"drill-compile-stage-008", "drill-compile-stage--1", "drill-compile-stage-0", "drill-hs-101"})
    EXPECT_EQ(canonicalDrillForWorkboardJob(none), std::nullopt) << none;
}

}  // namespace
}  // namespace frobbits::workboard
