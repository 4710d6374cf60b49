// The dispatch list and the operator choice of Frobbits.Workboard.Profiles.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "frobbits/routes/match.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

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
  rows.insert(rows.begin(), {jobs[1].jobId, "assigned", "", known, "", "", "", "a second row"});
  ASSERT_TRUE(writeWorkboardRows(rows).ok());
  const auto ready = assignedJobsForDispatch();
  ASSERT_EQ(ready.size(), 1u);  // once per merged job, however many rows name it
  EXPECT_EQ(ready[0].jobId, jobs[1].jobId);
}

TEST_F(DispatchChoice, TheBestAdmittedScoreOfAtLeastFiftyWins) {
  for (const auto& job : mergedJobsIO()) {
    const auto chosen = pickBestOperatorNameForJob(job);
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
    EXPECT_EQ(routes::matchScoreLive(agent.value(), job), best) << job.jobId;
  }
}

// How often the board is opened while `act` runs.
template <class Act>
int boardOpens(const std::filesystem::path& root, Act act) {
  const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watcher < 0) return -1;
  // Opens and closes alternate, so no two events in a row are alike and none is merged away.
  if (::inotify_add_watch(watcher, (root / ".frobbits-evaluation/workboard.tsv").c_str(), IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
    ::close(watcher);
    return -1;
  }
  act();
  int opens = 0;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(watcher, buffer, sizeof buffer)) > 0;)
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->mask & IN_OPEN) ++opens;
      at += sizeof(inotify_event) + event->len;
    }
  ::close(watcher);
  return opens;
}

TEST_F(DispatchChoice, TheDispatchListReadsTheBoardOnce) {
  EXPECT_EQ(boardOpens(world_.root(), [] { (void)assignedJobsForDispatch(); }), 1);
}

TEST_F(DispatchChoice, TheChoiceReadsTheBoardOnce) {
  const auto jobs = mergedJobsIO();
  ASSERT_FALSE(jobs.empty());
  ASSERT_GT(operatorsForMatchIO().first.size(), 1u);
  EXPECT_EQ(boardOpens(world_.root(), [&] { (void)pickBestOperatorNameForJob(jobs.front()); }), 1);
}

}  // namespace
}  // namespace frobbits::workboard
