// The dispatch list and the operator choice of Frobbits.Workboard.Profiles.
#include <gtest/gtest.h>

#include "frobbits/routes/match.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "board_opens.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

// Starts each test from a prepared root, because the dispatch list and the operator choice both
// need a seeded board and stored agents.
class DispatchChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.write("frobbit.config", "");
    ASSERT_TRUE(ensureWorkboardReady().ok());
  }
  frobbits::testing::ScratchWorld world_;
};

TEST_F(DispatchChoice, AssignedRowsOfKnownAgentsInMergedJobOrder) {
  const auto jobs = mergedJobsIO();
  ASSERT_GE(jobs.size(), 2u);
  const auto known = agentsIO().value().front().operatorName;
  auto rows = readWorkboardRows().value();
  for (auto& r : rows) {
    if (r.rowJobId == jobs[1].jobId) r.rowStatus = "assigned", r.rowOperator = known;
    if (r.rowJobId == jobs[0].jobId) r.rowStatus = "assigned", r.rowOperator = "ghost";  // no such agent
  }
  // Goes in front of the seeded row, so this job now has two assigned rows that name a known
  // agent.
  rows.insert(rows.begin(), {jobs[1].jobId, "assigned", "", known, "", "", "", "a second row"});
  ASSERT_TRUE(writeWorkboardRows(rows).ok());
  const auto ready = assignedJobsForDispatch();
  ASSERT_EQ(ready.size(), 1u);  // once per merged job, however many rows name it
  EXPECT_EQ(ready[0].jobId, jobs[1].jobId);
}

TEST_F(DispatchChoice, TheBestAdmittedScoreOfAtLeastFiftyWins) {
  for (const auto& job : mergedJobsIO()) {
    const auto chosen = pickBestOperatorNameForJob(job);
    // Works out the expected score independently; -1 stands for no admitted operator.
    std::int64_t best = -1;
    for (const auto& a : operatorsForMatchIO().first)
      if (rankAdmits(a.operatorRank, job.jobRequiredRank)) best = std::max(best, routes::matchScoreLive(a, job));
    if (best < routes::kCapabilityFloor) {
      EXPECT_EQ(chosen, "unassigned") << job.jobId;
      continue;
    }
    const auto agent = agentByNameIO(chosen);
    ASSERT_TRUE(agent.ok()) << job.jobId << " " << chosen;
    EXPECT_TRUE(rankAdmits(agent->operatorRank, job.jobRequiredRank)) << job.jobId;
    // Compares scores, not names, so any of several equally good operators is accepted.
    EXPECT_EQ(routes::matchScoreLive(agent.value(), job), best) << job.jobId;
  }
}

TEST_F(DispatchChoice, TheDispatchListReadsTheBoardOnce) {
  // A board read for each merged job would raise this count above one.
  EXPECT_EQ(frobbits::testing::boardOpens(world_.root(), [] { (void)assignedJobsForDispatch(); }), 1);
}

TEST_F(DispatchChoice, TheChoiceReadsTheBoardOnce) {
  const auto jobs = mergedJobsIO();
  ASSERT_FALSE(jobs.empty());
  // With a single operator, a board read per operator would also count as one and the test below
  // would prove nothing.
  ASSERT_GT(operatorsForMatchIO().first.size(), 1u);
  EXPECT_EQ(frobbits::testing::boardOpens(world_.root(), [&] { (void)pickBestOperatorNameForJob(jobs.front()); }), 1);
}

}  // namespace
}  // namespace frobbits::workboard
