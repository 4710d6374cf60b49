/*
 * Checks how a workboard job is given to an operator, by name through workboardAssignRoute and by
 * matching through workboardAutoAssignRoute. The tests run in a scratch directory under a fixed
 * clock, compare exact replies, and read the board file and the event log to see what was written.
 * A refused request has to leave both as they were. One test holds the board's lock from outside
 * to check that the command decides on the board as it stands once the lock is free.
 */
#include "frobbits/workboard/assign.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::ScratchWorld;

// GoogleTest builds a new fixture object for each test, so each gets its own ScratchWorld. SetUp
// writes frobbit.config, without which readiness fails.
class Assign : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.write("frobbit.config", "runtime=r\n");
    corvane::clock::setFixedTime(corvane::clock::parseStamp("2024-03-04T05:06:07Z"));
  }
  // The fixed time is set through a free function, not held in the fixture, so it would outlast
  // the test if not reset here.
  void TearDown() override { corvane::clock::setFixedTime(std::nullopt); }
  // "<missing>" tells an absent log from an empty one, which lets tests show that no event was
  // written.
  std::string file(const std::string& name) const {
    return corvane::files::readFile(world_.root() / ".frobbits-evaluation" / name).valueOr("<missing>");
  }
  WorkboardRow row(const std::string& id) const {
    for (const auto& r : readWorkboardRows().value())
      if (r.rowJobId == id) return r;
    return {};
  }
  void setStatus(const std::string& id, const std::string& status) const {
    ASSERT_TRUE(updateWorkboardJob(id, [&](WorkboardRow r) {
      r.rowStatus = status;
      return r;
    }));
  }
  ScratchWorld world_;
};

TEST_F(Assign, AssignsOnceAndRecordsTheEvent) {
  ASSERT_TRUE(ensureWorkboardReady());
  // The result reference and rowQuarnJobId are filled in first to show that assigning changes
  // status, time, operator and notes but keeps these two.
  ASSERT_TRUE(updateWorkboardJob("gan-compile-001", [](WorkboardRow r) {
    r.rowResultRef = "returns/r.txt";
    r.rowQuarnJobId = "q-9";
    return r;
  }));
  EXPECT_EQ(workboardAssignRoute("wrench", "gan-compile-001"),
            "workboard-assign: ok\noperator: wrench\njob-id: gan-compile-001\n"
            "next: frobbits workboard-realize gan-compile-001\n");
  EXPECT_EQ(row("gan-compile-001"), (WorkboardRow{"gan-compile-001", "assigned", "2024-03-04T05:06:07Z", "wrench",
                                                  "returns/r.txt", "", "q-9", "assigned by workboard-assign"}));
  const std::string event =
      "--- FROBBITS_WORKBOARD_EVENT ---\njob-id: gan-compile-001\nstatus: assigned\noperator: wrench\n"
      "timestamp: 2024-03-04T05:06:07Z\nevidence-ref: \nnotes: assigned by workboard-assign\n---\n";
  EXPECT_EQ(file("workboard-events.log"), event);

  const std::string board = file("workboard.tsv");
  // One second later, a rewrite with a new stamp would show in the row. The unchanged files prove
  // that repeating the same assignment answers ok without recording it again.
  corvane::clock::setFixedTime(corvane::clock::parseStamp("2024-03-04T05:06:08Z"));
  EXPECT_EQ(workboardAssignRoute("wrench", "gan-compile-001"),
            "workboard-assign: ok\noperator: wrench\njob-id: gan-compile-001\nnote: already assigned\n");
  EXPECT_EQ(file("workboard.tsv"), board);
  EXPECT_EQ(file("workboard-events.log"), event);

  EXPECT_EQ(workboardAssignRoute("quartz", "gan-compile-001"),
            "workboard-assign: job not open: gan-compile-001 status=assigned operator=wrench");
}

TEST_F(Assign, AJobTakenWhileTheBoardIsLockedStaysWithItsTaker) {
  ASSERT_TRUE(ensureWorkboardReady());
  const auto path = world_.root() / ".frobbits-evaluation/workboard.tsv";
  std::string reply;
  std::thread assign;
  {
    // Another command holds the board and assigns the job to quartz meanwhile.
    auto lock = corvane::files::FileLock::acquire(path);
    ASSERT_TRUE(lock.ok());
    assign = std::thread([&] { reply = workboardAssignRoute("wrench", "gan-compile-001"); });
    // The pause lets the thread reach the lock. If it is slower, it finds the finished change
    // instead, and the expected reply is the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto rows = parseWorkboardText(file("workboard.tsv"));
    for (auto& r : rows)
      if (r.rowJobId == "gan-compile-001") {
        r.rowStatus = "assigned";
        r.rowOperator = "quartz";
      }
    const auto next = path.string() + ".next";
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before the rename puts the file in place of the board.
    std::ofstream(next) << renderWorkboardText(rows);
    fs::rename(next, path);
  }
  // The block above has released the lock by now; joining inside it would leave this test waiting
  // for a thread that waits for the lock. Only after the join may reply be read.
  assign.join();
  EXPECT_EQ(reply, "workboard-assign: job not open: gan-compile-001 status=assigned operator=quartz");
  EXPECT_EQ(row("gan-compile-001").rowOperator, "quartz");
  EXPECT_EQ(file("workboard-events.log"), "<missing>");
}

TEST_F(Assign, Refusals) {
  ASSERT_TRUE(ensureWorkboardReady());
  setStatus("gan-compile-002", "running");
  setStatus("gan-compile-003", "Open");
  // In the first row agent and job are both unknown, and the agent is reported, so it is checked
  // first. Names and statuses are case-sensitive: "Wrench" and "Open" are refused.
  const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
      {{"nobody", "no-such-job"}, "workboard-assign: unknown agent: nobody"},
      {{"Wrench", "gan-compile-001"}, "workboard-assign: unknown agent: Wrench"},
      {{"wrench", "no-such-job"}, "workboard-assign: unknown job: no-such-job"},
      {{"wrench", "gan-compile-002"}, "workboard-assign: job not open: gan-compile-002 status=running"},
      {{"wrench", "gan-compile-003"}, "workboard-assign: job not open: gan-compile-003 status=Open"},
  };
  // Taken after setStatus, whose updates change the board themselves.
  const std::string board = file("workboard.tsv");
  for (const auto& [args, report] : cases) EXPECT_EQ(workboardAssignRoute(args.first, args.second), report);
  EXPECT_EQ(file("workboard.tsv"), board);
  EXPECT_EQ(file("workboard-events.log"), "<missing>");

  // The manual path checks no rank.
  auto profiles = readOperatorProfiles().value();
  profiles.push_back({"newbie", Rank::PreFrobbit, 0, {}, {}, 0, 0, 0, ""});
  ASSERT_TRUE(writeOperatorProfiles(profiles));
  EXPECT_EQ(workboardAssignRoute("newbie", "gan-plan-001").rfind("workboard-assign: ok\n", 0), 0u);
}

TEST_F(Assign, ReadinessFailure) {
  fs::remove(world_.root() / "frobbit.config");
  EXPECT_EQ(workboardAssignRoute("wrench", "gan-compile-001"),
            "workboard-assign: failed\nerror: frobbit.config not found near executable or working directory\n");
  // The automatic assignment still finds the catalogue job, and its assignment says what is missing.
  const std::string automatic = workboardAutoAssignRoute("gan-compile-001");
  EXPECT_TRUE(automatic.starts_with("workboard-auto-assign: ok\njob-id: gan-compile-001\n")) << automatic;
  EXPECT_NE(automatic.find("\nmatched-status: pre-frobbit\n"), std::string::npos) << automatic;
  // The ok at the top covers only the match; the failed assignment shows up in the report appended
  // below it.
  EXPECT_NE(automatic.find("workboard-assign: failed\nerror: frobbit.config not found"), std::string::npos) << automatic;
}

TEST_F(Assign, AutoAssign) {
  // The appended report ends with its own line feed and the outer one adds another, hence the
  // blank line; the refusal further down has none of its own and ends with a single one.
  EXPECT_EQ(workboardAutoAssignRoute("gan-compile-002"),
            "workboard-auto-assign: ok\njob-id: gan-compile-002\noperator: wrench\nrequired-rank: frobbit\n"
            "matched-status: frobbit\nworkboard-assign: ok\noperator: wrench\njob-id: gan-compile-002\n"
            "next: frobbits workboard-realize gan-compile-002\n\n");
  ASSERT_TRUE(updateWorkboardJob("gan-compile-001", [](WorkboardRow r) {
    r.rowStatus = "assigned";
    r.rowOperator = "quartz";
    return r;
  }));
  EXPECT_EQ(workboardAutoAssignRoute("gan-compile-001"),
            "workboard-auto-assign: ok\njob-id: gan-compile-001\noperator: wrench\nrequired-rank: frobbit\n"
            "matched-status: frobbit\nworkboard-assign: job not open: gan-compile-001 status=assigned operator=quartz\n");
  EXPECT_EQ(workboardAutoAssignRoute("no-such-job"), "workboard-auto-assign: unknown job: no-such-job");
  // Nobody the rank admits reaches 50 on a job of unknown skills and high risk.
  world_.write(".frobbits-evaluation/world-jobs.tsv", "dyn-1\tfrobbit\t1\t1\t40\tzzz\tT\tD\n");
  const std::string board = file("workboard.tsv");
  EXPECT_EQ(workboardAutoAssignRoute("dyn-1"), "workboard-auto-assign: no operator match for dyn-1");
  EXPECT_EQ(file("workboard.tsv"), board);
}

// The three profiles are alike except for their names, and omega stands in the middle of the list,
// so neither the first nor the last entry can win by position.
TEST_F(Assign, AutoAssignTiesGoToTheGreatestName) {
  ASSERT_TRUE(writeOperatorProfiles({{"alpha", Rank::Vadire, 100, {"x"}, {}, 30, 0, 0, ""},
                                     {"omega", Rank::Vadire, 100, {"x"}, {}, 30, 0, 0, ""},
                                     {"beta", Rank::Vadire, 100, {"x"}, {}, 30, 0, 0, ""}}));
  world_.write(".frobbits-evaluation/world-jobs.tsv", "dyn-1\tfrobbit\t1\t1\t0\tx\tT\tD\n");
  EXPECT_NE(workboardAutoAssignRoute("dyn-1").find("\noperator: omega\n"), std::string::npos);
}

}  // namespace
}  // namespace frobbits::workboard
