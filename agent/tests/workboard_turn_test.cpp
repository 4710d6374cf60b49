/*
 * Runs the turn, realize and realize-batch routes in a scratch world and compares their text
 * replies. The fixture writes the config; each test then shapes the job store through submit and
 * the board rows through updateWorkboardJob or writeWorkboardRows. Realization is passed in as a
 * callback, so with a fixed one the replies depend on job selection and board state alone. The
 * Realize tests reuse the fixture for the two commands that work only on rows already marked
 * assigned.
 */
#include "frobbits/workboard/turn.hpp"

#include <gtest/gtest.h>

#include "frobbits/catalog.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workboard/realize2.hpp"
#include "board_opens.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::ScratchWorld;

// Echoes the job id, so a reply shows both that the realization ran and for which job.
std::string fixedRealization(const WorldJob& job) { return "realized " + job.jobId; }

class Turn : public ::testing::Test {
 protected:
  void SetUp() override { world_.write("frobbit.config", "runtime=r\n"); }
  // Closes every catalogue job, so only the jobs a test submits are open.
  void closeCatalogue() const {
    // A failed ASSERT_TRUE leaves only this helper; the calling test goes on with whatever jobs
    // are still open.
    ASSERT_TRUE(ensureWorkboardReady());
    for (const auto& job : jobs())
      ASSERT_TRUE(updateWorkboardJob(job.jobId, [](WorkboardRow r) {
        r.rowStatus = "completed";
        return r;
      }));
  }
  // Replaces the whole store and writes no header line, so a second call in the same test drops
  // the jobs of the first.
  void submit(const std::string& rows) const { world_.write(".frobbits-evaluation/world-jobs.tsv", rows); }
  ScratchWorld world_;
};

TEST_F(Turn, FreshWorldRealizesTheBestPair) {
  const std::string block = workboardTurnRoute(std::nullopt, fixedRealization);
  // The report nests two texts: the complete workboard-assign reply, then the callback's text set
  // off by blank lines.
  EXPECT_EQ(block,
            "FROBBITS_TURN_V1\njob-id: assessment-agent-fit-001\noperator: arbiter\nmatch-score: 73\n"
            "verdict: TurnRealized\nreport:\nworkboard-turn: ok\nagent-status: Vadire\nworkboard-assign: ok\n"
            "operator: arbiter\njob-id: assessment-agent-fit-001\nnext: frobbits workboard-realize "
            "assessment-agent-fit-001\n\nrealized assessment-agent-fit-001\n\n");
  // The assignment is stored, not just reported. The index counts board rows in order, so a row
  // placed ahead of it would shift it.
  EXPECT_EQ(readWorkboardRows()->at(14).rowStatus, "assigned");
}

TEST_F(Turn, BlockedAndFailedTurns) {
  closeCatalogue();
  // With no candidate the operator is empty and the score is 0. Only the job-id line varies
  // between the calls below, echoing the request, and no id prints the same as "auto".
  const std::string blocked =
      "operator: \nmatch-score: 0\nverdict: TurnBlockedCapability\nreport:\nworkboard-turn: blocked\n"
      "reason: no open job passes capability floor (min score 50)\n\n";
  EXPECT_EQ(workboardTurnRoute(std::nullopt, fixedRealization), "FROBBITS_TURN_V1\njob-id: auto\n" + blocked);
  EXPECT_EQ(workboardTurnRoute("auto", fixedRealization), "FROBBITS_TURN_V1\njob-id: auto\n" + blocked);
  // A closed job and an unknown one get the same blocked reply; there is no separate error for a
  // bad id.
  EXPECT_EQ(workboardTurnRoute("gan-compile-001", fixedRealization),
            "FROBBITS_TURN_V1\njob-id: gan-compile-001\n" + blocked);
  EXPECT_EQ(workboardTurnRoute("no-such-job", fixedRealization), "FROBBITS_TURN_V1\njob-id: no-such-job\n" + blocked);

  // The config goes last because nothing works without it. A failed environment leaves the job id
  // empty, where a blocked turn would print auto.
  fs::remove(world_.root() / "frobbit.config");
  EXPECT_EQ(workboardTurnRoute(std::nullopt, fixedRealization),
            "FROBBITS_TURN_V1\njob-id: \noperator: \nmatch-score: 0\nverdict: TurnFailed\nreport:\n"
            "workboard-turn: environment not ready\nerror: frobbit.config not found near executable or working "
            "directory\n");
}

TEST_F(Turn, TiesAndTheFloor) {
  closeCatalogue();
  // The agents are listed out of alphabetical order, so a walk that sorted names upwards would
  // choose amy instead of zed.
  ASSERT_TRUE(writeOperatorProfiles({{"zed", Rank::Frobbit, 100, {"x"}, {}, 0, 0, 0, ""},
                                     {"amy", Rank::Frobbit, 100, {"x"}, {}, 0, 0, 0, ""}}));
  // Both agents score 60 + 0 + 7 - 17 = 50 on the first job and 49 on the second.
  submit("first\tfrobbit\t1\t1\t17\tx\tT\tD\nsecond\tfrobbit\t1\t1\t18\tx\tT\tD\n");
  // Without a job id the walk order decides: the first job, then the first agent listed.
  const std::string walk = workboardTurnRoute(std::nullopt, fixedRealization);
  // A score of exactly 50 passes, so the floor is inclusive.
  EXPECT_TRUE(walk.starts_with("FROBBITS_TURN_V1\njob-id: first\noperator: zed\nmatch-score: 50\nverdict: TurnRealized\n"))
      << walk;
  // 49 is below the floor: no target.
  EXPECT_NE(workboardTurnRoute("second", fixedRealization).find("verdict: TurnBlockedCapability"), std::string::npos);
  // With a job id equal scores go to the greatest name.
  submit("first\tfrobbit\t1\t1\t17\tx\tT\tD\nthird\tfrobbit\t1\t1\t0\tx\tT\tD\n");
  // Risk 0 gives 60 + 0 + 7 - 0 = 67 by the same sum, so the floor plays no part and only the tie
  // between the names decides.
  EXPECT_TRUE(workboardTurnRoute("third", fixedRealization).starts_with("FROBBITS_TURN_V1\njob-id: third\noperator: zed\n"));
}

TEST_F(Turn, TargetsAndOutcomes) {
  const WorldJob job{"j", "t", "open", Rank::Frobbit, {}, 0, 0, 0, "d"};
  // The score is an argument here and is not worked out again, so 49 and 70 pick the branch
  // directly. Job j is in no store, which is why the second call has its assignment refused.
  EXPECT_EQ(runTurnForJob(job, "wrench", 49, fixedRealization),
            "FROBBITS_TURN_V1\njob-id: j\noperator: wrench\nmatch-score: 49\nverdict: TurnBlockedCapability\n"
            "report:\nworkboard-turn: blocked\njob-id: j\noperator: wrench\nmatch-score: 49\n"
            "reason: below capability floor\n\n");
  // An assignment that is refused stops the turn before the realization.
  EXPECT_EQ(runTurnForJob(job, "wrench", 70, fixedRealization),
            "FROBBITS_TURN_V1\njob-id: j\noperator: wrench\nmatch-score: 70\nverdict: TurnAssigned\nreport:\n"
            "workboard-turn: assigned-only\nworkboard-assign: unknown job: j\n\n");
  // Among equal maxima the earliest candidate stays: b also scores 60 but does not replace a.
  const std::vector<TurnCandidate> candidates = {{50, job, {}}, {60, job, {"a"}}, {60, job, {"b"}}};
  EXPECT_EQ(maximumByScore(candidates).agent.operatorName, "a");
}

class Realize : public Turn {};

TEST_F(Realize, ReadsTheBoardOnceAfterMakingItReady) {
  // Readies the board outside the measured callback, so the opens needed to create it are not
  // counted.
  ASSERT_TRUE(ensureWorkboardReady());
  // One read serves both the readiness check and the route.
  EXPECT_EQ(frobbits::testing::boardOpens(world_.root(),
                                          [] { (void)workboardRealizeRoute("gan-compile-001", fixedRealization); }),
            1);
}

TEST_F(Realize, SingleJob) {
  ASSERT_TRUE(ensureWorkboardReady());
  EXPECT_EQ(workboardRealizeRoute("gan-compile-001", fixedRealization),
            "workboard-realize: job not assigned: gan-compile-001 status=open");
  // dyn-1 enters the store after the board was made ready, yet the reply finds it open: the route
  // brings the board up to date before it looks up the row.
  submit("dyn-1\tfrobbit\t1\t1\t0\tx\tT\tD\n");
  EXPECT_EQ(workboardRealizeRoute("dyn-1", fixedRealization), "workboard-realize: job not assigned: dyn-1 status=open");
  ASSERT_TRUE(updateWorkboardJob("gan-compile-002", [](WorkboardRow r) {
    // The status is compared with its letter case, so "Assigned" does not count as assigned and is
    // printed as stored.
    r.rowStatus = "Assigned";
    return r;
  }));
  EXPECT_EQ(workboardRealizeRoute("gan-compile-002", fixedRealization),
            "workboard-realize: job not assigned: gan-compile-002 status=Assigned");
  auto rows = readWorkboardRows().value();
  // The row passes the status check, but no job carries its id, so the lookup of the job is what
  // fails.
  rows.push_back({"orphan", "assigned", "", "ghost", "", "", "", ""});
  ASSERT_TRUE(writeWorkboardRows(rows));
  EXPECT_EQ(workboardRealizeRoute("orphan", fixedRealization), "workboard-realize: unknown job: orphan");
  // An operator that is no stored agent does not stop the single command.
  ASSERT_TRUE(updateWorkboardJob("gan-compile-003", [](WorkboardRow r) {
    r.rowStatus = "assigned";
    r.rowOperator = "ghost";
    return r;
  }));
  EXPECT_EQ(workboardRealizeRoute("gan-compile-003", fixedRealization),
            "workboard-realize: ok\njob-id: gan-compile-003\nkind: production\nrealized gan-compile-003\n");
  // rfind with position 0 can match only at the start, so a result of 0 means the reply begins
  // with this text.
  EXPECT_EQ(workboardRealizeRoute("drill-compile-stage-001", realizeAssignedJob).rfind("workboard-realize: job not", 0), 0u);
}

TEST_F(Realize, Batch) {
  // The count is checked before the environment is prepared, so a refused count leaves no
  // evaluation folder behind.
  EXPECT_EQ(workboardRealizeBatchRoute("abc", fixedRealization),
            "workboard-realize-batch expects a positive integer job count");
  EXPECT_FALSE(fs::exists(world_.root() / ".frobbits-evaluation"));
  EXPECT_EQ(workboardRealizeBatchRoute("5", fixedRealization),
            "workboard-realize-batch: no assigned jobs (run workboard-auto-assign first)");
  // The rows are assigned in another order than the reply lists them, so selection does not follow
  // the time of assignment. The ghost row is left out of the batch, although the single command
  // accepts such an operator.
  for (const auto& [id, op] : {std::pair{"gan-compile-002", "wrench"}, std::pair{"gan-plan-001", "ledger"},
                               std::pair{"gan-compile-001", "ghost"}})
    ASSERT_TRUE(updateWorkboardJob(id, [&](WorkboardRow r) {
      r.rowStatus = "assigned";
      r.rowOperator = op;
      return r;
    }));
  // One job returns nothing and the other returns text with an empty line inside, to show how the
  // batch lays out both.
  const auto realize = [](const WorldJob& job) { return job.jobId == "gan-plan-001" ? std::string() : "a\n\nb\n"; };
  // "(05)" reads as 5, which is an upper limit: two jobs qualify and both run. Each output line is
  // indented by four spaces, even the empty one, while an empty output leaves just a blank line.
  EXPECT_EQ(workboardRealizeBatchRoute("(05)", realize),
            "workboard-realize-batch: ok\nrequested: 5\nselected: gan-plan-001, gan-compile-002\n"
            "  gan-plan-001:\n\n  gan-compile-002:\n    a\n    \n    b\n\n");
  // gan-plan-001 is selected again, so the batch before did not take it out of the assigned rows.
  EXPECT_NE(workboardRealizeBatchRoute("1", realize).find("selected: gan-plan-001\n  gan-plan-001:\n\n"),
            std::string::npos);
}

}  // namespace
}  // namespace frobbits::workboard
