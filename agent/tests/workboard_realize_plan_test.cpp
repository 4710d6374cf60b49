#include "frobbits/workboard/realize_plan.hpp"

#include <gtest/gtest.h>

#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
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

}  // namespace
}  // namespace frobbits::workboard
