// One evolution batch on a fixed board: selection, auto-assignment, the reservation and what the
// settle charges; and the status report.
#include <gtest/gtest.h>

#include <memory>

#include "frobbits/evolution.hpp"
#include "scratch_world.hpp"

namespace frobbits::evolution {
namespace {

constexpr const char* kAt = "2025-03-07T14:15:00Z";

WorldJob job(std::string id, std::string status) {
  WorldJob j;
  j.jobId = std::move(id);
  j.jobStatus = std::move(status);
  return j;
}

// A board whose auto-assignment moves an open job to the assigned list, and whose dispatch
// answers a fixed report and work report.
struct FakeBoard {
  std::vector<WorldJob> jobs;
  std::vector<WorldJob> assigned;
  std::vector<std::string> autoAssigned;
  std::vector<std::vector<std::string>> dispatched;
  workboard::DispatchOutcome outcome{"workboard-dispatch: ok\nquarn-work:\n  batch-provider-calls: 9\n", std::nullopt};
  int readyCalls = 0;

  EvolutionBoard board() {
    return EvolutionBoard{
        [this]() -> corvane::Result<std::string> {
          ++readyCalls;
          return std::string("root");
        },
        [this] { return jobs; },
        [this] { return assigned; },
        [this](const std::string& id) {
          autoAssigned.push_back(id);
          assigned.push_back(job(id, "assigned"));
          return std::string("auto-assign: ok");
        },
        [this](const std::vector<WorldJob>& selected) {
          std::vector<std::string> ids;
          for (const auto& j : selected) ids.push_back(j.jobId);
          dispatched.push_back(ids);
          return outcome;
        }};
  }
};

void startWith(std::int64_t allocated, std::int64_t used = 0) {
  ASSERT_TRUE(startEvolutionSession(allocated));
  if (used > 0) {
    ASSERT_TRUE(reserveEvolutionCalls(used));
  }
}

TEST(EvolutionStep, RefusalsTouchNoStore) {
  for (const char* arg : {"0", "-1", "x", "3x"}) {
    testing::EvaluationWorld world(kAt);
    FakeBoard fake;
    EXPECT_EQ(evolutionStepRoute(arg, fake.board()), "evolution-step expects a positive maximum job count");
    EXPECT_EQ(fake.readyCalls, 0);
    EXPECT_FALSE(std::filesystem::exists(world.evaluationRoot()));
  }
  struct Case {
    const char* row;
    const char* reply;
  } cases[] = {
      {nullptr, "evolution-step: no session; run evolution-start <provider-calls>"},
      {"s\tclosed\t10\t0\t0\t0\tu", "evolution-step: session is closed"},
      {"s\texhausted\t10\t10\t0\t0\tu", "evolution-step: session is exhausted"},
      {"s\tactive\t10\t10\t0\t0\tu", "evolution-step: call allocation exhausted"},
  };
  for (const auto& c : cases) {
    testing::EvaluationWorld world(kAt);
    if (c.row) world.write(".frobbits-evaluation/evolution-session.tsv", evolutionSessionHeader + "\n" + c.row + "\n");
    FakeBoard fake;
    EXPECT_EQ(evolutionStepRoute("2", fake.board()), c.reply);
    EXPECT_EQ(fake.readyCalls, 0);
  }
}

TEST(EvolutionStep, TopsUpOnlyTheFreePlacesAndSkipsOtherKinds) {
  testing::EvaluationWorld world(kAt);
  startWith(100);
  FakeBoard fake;
  fake.assigned = {job("drill-a", "assigned"), job("gan-a", "assigned"), job("gan-b", "assigned")};
  fake.jobs = {job("bounty-x", "open"), job("assessment-y", "open"), job("job-seed-z", "open"), job("drill-w", "open"),
               job("gan-c", "open"),    job("gan-d", "assigned"),    job("gan-e", "open"),      job("gan-f", "open"),
               job("gan-g", "open"),    job("gan-h", "open")};
  const auto reply = evolutionStepRoute("5", fake.board());
  EXPECT_EQ(fake.autoAssigned, (std::vector<std::string>{"gan-c", "gan-e", "gan-f"}));
  ASSERT_EQ(fake.dispatched.size(), 1u);
  EXPECT_EQ(fake.dispatched[0], (std::vector<std::string>{"gan-a", "gan-b", "gan-c", "gan-e", "gan-f"}));
  EXPECT_TRUE(reply.starts_with("evolution-step: ok\nselected: gan-a,gan-b,gan-c,gan-e,gan-f\n"
                                "reserved-provider-calls: 6\nobserved-provider-calls: 6\nsession-settle: ok\n"))
      << reply;
  EXPECT_TRUE(reply.ends_with("updated: 20250307T141500Z\n\n" + fake.outcome.report + "\n")) << reply;
}

TEST(EvolutionStep, RemainingCallsBoundTheBatch) {
  struct Case {
    std::int64_t allocated, used;
    const char* maximum;
    std::size_t selected;
    const char* reserved;
  } cases[] = {{10, 0, "20", 9, "reserved-provider-calls: 10\n"},
               {5, 4, "20", 1, "reserved-provider-calls: 1\n"},
               {100, 0, "2", 2, "reserved-provider-calls: 3\n"}};
  for (const auto& c : cases) {
    testing::EvaluationWorld world(kAt);
    startWith(c.allocated, c.used);
    FakeBoard fake;
    for (int i = 0; i < 12; ++i) fake.jobs.push_back(job("gan-" + std::to_string(i), "open"));
    const auto reply = evolutionStepRoute(c.maximum, fake.board());
    ASSERT_EQ(fake.dispatched.size(), 1u) << reply;
    EXPECT_EQ(fake.dispatched[0].size(), c.selected);
    EXPECT_NE(reply.find(c.reserved), std::string::npos) << reply;
  }
}

TEST(EvolutionStep, ChargesOnlyTheBatchToolsFigures) {
  struct Case {
    std::optional<std::string> workReport;
    std::string dispatchReport;
    const char* observed;
    const char* used;
  } cases[] = {
      // Two jobs reserve 3; the work report's 2 + 1 are charged.
      {"worked 2\nbatch-provider-calls: 2\nbatch-estimate-calls: 1\n", "workboard-dispatch: ok\n", "observed-provider-calls: 3\n",
       "used-provider-calls: 3\n"},
      {"worked 2\nbatch-provider-calls: 1\nbatch-estimate-calls: 0\n", "workboard-dispatch: ok\n", "observed-provider-calls: 1\n",
       "used-provider-calls: 1\n"},
      // A model's output copied into the dispatch report at column 0 changes nothing.
      {"worked 2\nbatch-provider-calls: 0\nbatch-estimate-calls: 0\n",
       "workboard-dispatch: ok\nresults:\nbatch-provider-calls: -999\n", "observed-provider-calls: 0\n",
       "used-provider-calls: 0\n"},
      // A failed batch is charged its reservation, whatever its report says.
      {std::nullopt, "workboard-dispatch: failed\nerror: x\nbatch-provider-calls: 0\n", "observed-provider-calls: 3\n",
       "used-provider-calls: 3\n"},
  };
  for (const auto& c : cases) {
    testing::EvaluationWorld world(kAt);
    startWith(20);
    FakeBoard fake;
    fake.assigned = {job("gan-a", "assigned"), job("gan-b", "assigned")};
    fake.outcome = {c.dispatchReport, c.workReport};
    const auto reply = evolutionStepRoute("2", fake.board());
    EXPECT_NE(reply.find(c.observed), std::string::npos) << reply;
    EXPECT_NE(reply.find(c.used), std::string::npos) << reply;
  }
}

TEST(EvolutionStep, NothingBatchableKeepsTheAssignmentsAndReservesNothing) {
  testing::EvaluationWorld world(kAt);
  startWith(20);
  FakeBoard fake;
  fake.jobs = {job("drill-a", "open"), job("gan-a", "returned")};
  EXPECT_EQ(evolutionStepRoute("3", fake.board()),
            "evolution-step: no batchable assigned or open jobs; submit more work with submit-job or submit-jobs-file");
  EXPECT_TRUE(fake.dispatched.empty());
  EXPECT_EQ((*readEvolutionSession())->evolutionSpentCalls, 0);
}

TEST(EvolutionStep, AFailedSettleStandsInPlaceOfTheSessionLines) {
  testing::EvaluationWorld world(kAt);
  startWith(20);
  FakeBoard fake;
  fake.assigned = {job("gan-a", "assigned")};
  fake.outcome = {"workboard-dispatch: ok\n", "batch-provider-calls: 5\n"};
  const auto reply = evolutionStepRoute("1", fake.board());
  EXPECT_EQ(reply,
            "evolution-step: ok\nselected: gan-a\nreserved-provider-calls: 1\nobserved-provider-calls: 5\n"
            "session-settle: failed\nerror: provider call accounting exceeded reservation: 5 > 1\n"
            "workboard-dispatch: ok\n\n");
}

TEST(EvolutionStatus, CountsFollowTheSessionOrTheNoneForm) {
  testing::EvaluationWorld world(kAt);
  FakeBoard fake;
  fake.jobs = {job("gan-a", "open"), job("gan-b", "open"), job("drill-a", "open"), job("gan-c", "assigned")};
  fake.assigned = {job("gan-c", "assigned"), job("bounty-q", "assigned")};
  EXPECT_EQ(evolutionStatusRoute(fake.board()),
            "evolution-session: none\nnext: corvane-agent evolution-start <provider-calls>\nbatchable-open: 2\n"
            "batchable-assigned: 1\n");
  startWith(8);
  EXPECT_EQ(evolutionStatusRoute(fake.board()),
            "evolution-session:\nsession-id: 20250307T141500Z\nstatus: active\nallocated-provider-calls: 8\n"
            "used-provider-calls: 0\nremaining-provider-calls: 8\njobs: 0\nbatches: 0\nupdated: 20250307T141500Z\n"
            "batchable-open: 2\nbatchable-assigned: 1\n");
  EXPECT_EQ(fake.readyCalls, 0);
}

}  // namespace
}  // namespace frobbits::evolution
