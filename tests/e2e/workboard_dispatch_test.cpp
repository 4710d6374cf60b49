// The batch dispatch of assigned workboard jobs against the resolver and the stateful Quarn
// stand-in: what a successful and a failed batch leave in the rows, the events, the bundles,
// the profiles, the learning feedback and the evaluation log.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "frobbits/eval.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/dispatch.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workboard/realize_plan.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

using frobbits::WorkboardRow;
using frobbits::WorldJob;
namespace wb = frobbits::workboard;

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    world_.mapProgram("quarn", (world_.standins() / "quarn").string());
    // Entered after the configuration and program map are written, and before the first workboard
    // call made in this process.
    in_.emplace(world_);
    // The board has to hold its rows before assign() can change them.
    ASSERT_TRUE(wb::ensureWorkboardReady());
    assign("gan-plan-001", "ledger");
    assign("gan-compile-001", "wrench");
  }
  // Sets the row directly and not through the assign command. It returns void because ASSERT_TRUE
  // needs that; a failure leaves this helper but does not by itself stop the calling test.
  void assign(const std::string& id, const std::string& op) const {
    ASSERT_TRUE(wb::updateWorkboardJob(id, [&](WorkboardRow r) {
      r.rowStatus = "assigned";
      r.rowOperator = op;
      return r;
    }));
  }
  // An unknown id gives an empty job, not an error, so a mistyped id shows up only in a later
  // check.
  static WorldJob job(const std::string& id) {
    for (const auto& j : wb::mergedJobsIO())
      if (j.jobId == id) return j;
    return {};
  }
  // Reads the board again at each call, so the row shows what the latest dispatch stored, even one
  // run as a separate program.
  static WorkboardRow row(const std::string& id) {
    for (const auto& r : wb::readWorkboardRows().value())
      if (r.rowJobId == id) return r;
    return {};
  }
  static frobbits::FrobbitOperator agent(const std::string& name) { return wb::agentByNameIO(name).value(); }
  // Moves on by one character after a match, so overlapping matches count: "aa" is found twice in
  // "aaa". The event markers searched for here cannot overlap themselves.
  std::size_t count(const std::string& text, const std::string& part) const {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  World world_;
  // Declared after world_ so that it is destroyed first, while the world still exists.
  std::optional<InWorld> in_;
};

TEST_F(Dispatch, ASuccessfulBatchRecordsEveryOutcome) {
  // Quarn ids follow submission order, so the second job becomes q-2. Its output must be in place
  // before the dispatch collects it.
  world_.write("standin-world/quarn/output/q-2", "job-id=gan-compile-001; status: blocked, needs context");
  const std::string report = wb::dispatchAssignedJobs({job("gan-plan-001"), job("gan-compile-001")});

  // The feedback section is cut off because the record id and the stored transcript cover just the
  // text before it.
  const std::string head = report.substr(0, report.find("\nquarn-learning-feedback:\n"));
  ASSERT_TRUE(head.starts_with("workboard-dispatch: ok\nrequested-jobs: 2\nselected-jobs: gan-plan-001, gan-compile-001\n"
                               "quarn-work:\n  worked 2\n"))
      << report;
  EXPECT_NE(head.find("results:\n  gan-plan-001 quarn=q-1\n    job-id=q-1; role=frobbit; status=done;"), std::string::npos);
  EXPECT_TRUE(head.ends_with("  gan-compile-001 quarn=q-2\n    job-id=gan-compile-001; status: blocked, needs context\n\n\n"));
  EXPECT_NE(report.find("\nquarn-learning-feedback:\n  batch-feedback: recorded q-1\n\n  batch-feedback: recorded q-2\n\n\n"
                        "landed: ok\n"),
            std::string::npos)
      << report;

  // The hash is taken over the exact bytes of head; a change of one blank in the report gives
  // another record id and other file names.
  const std::string recordId = "dispatch-" + frobbits::transcriptHash(head);
  const std::string evidence = recordId + "-transcript.txt";
  EXPECT_EQ(row("gan-plan-001"), (WorkboardRow{"gan-plan-001", "completed", recordId, "ledger",
                                               "returns/" + recordId + "-gan-plan-001.txt", evidence, "q-1",
                                               "workboard-dispatch returned; profile-applied"}));
  // The status comes from the collected text, which says "status: blocked", although the batch as
  // a whole reports ok.
  EXPECT_EQ(row("gan-compile-001").rowStatus, "blocked");
  EXPECT_EQ(row("gan-compile-001").rowQuarnJobId, "q-2");
  EXPECT_TRUE(world_.read(".frobbits-evaluation/returns/" + recordId + "-gan-compile-001.txt")
                  .starts_with("FROBBITS_WORKBOARD_RETURN_V1\nrecord-id: " + recordId +
                               "\njob-id: gan-compile-001\nquarn-job-id: q-2\nstatus: blocked\nresult:\n"));
  // The transcript is the hashed text itself, so the record id can be computed again from the
  // file.
  EXPECT_EQ(world_.read(".frobbits-evaluation/evidence/" + evidence), head);

  // One profile update each: a completed and a blocked outcome.
  EXPECT_EQ(agent("ledger").operatorCompleted, 27);
  EXPECT_EQ(agent("ledger").operatorReliability, 93);
  // A blocked job counts against the operator as a failure: wrench goes from 4 failed to 5 and
  // from reliability 48 to 45.
  EXPECT_EQ(agent("wrench").operatorFailed, 5);
  EXPECT_EQ(agent("wrench").operatorReliability, 45);

  const std::string events = world_.read(".frobbits-evaluation/workboard-events.log");
  // Two of the four events say running, one for each job, which leaves two for the outcomes. The
  // direct assignment in SetUp adds none.
  EXPECT_EQ(count(events, "--- FROBBITS_WORKBOARD_EVENT ---\n"), 4u);
  EXPECT_EQ(count(events, "status: running\n"), 2u);
  EXPECT_NE(events.find("job-id: gan-compile-001\nstatus: blocked\noperator: wrench\n"), std::string::npos);
  EXPECT_NE(events.find("evidence-ref: " + evidence + "\nnotes: quarn-job-id=q-2; result=job-id=gan-compile-001; "
                        "status: blocked, needs context\n"),
            std::string::npos);

  const auto calls = world_.calls();
  // The score sent back follows the status: 70 for completed and 0 for blocked, as in the
  // FeedbackScore table.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "quarn\tbatch-feedback\tq-1\tcompleted\t70\tfrobbits-workboard"),
            calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "quarn\tbatch-feedback\tq-2\tblocked\t0\tfrobbits-workboard"),
            calls.end());
  // This is the evaluation log, not the operator named ledger.
  const std::string ledger = world_.read(".frobbits-evaluation/evaluations.log");
  EXPECT_NE(ledger.find("record-id: " + recordId + "\nrecord-kind: EvalDispatch\n"), std::string::npos) << ledger;
  EXPECT_NE(ledger.find("linked-jobs: gan-plan-001, gan-compile-001\nprovider: quarn:batch-components/1\n"),
            std::string::npos);
  EXPECT_TRUE(world_.read(".frobbits-evaluation/evidence/" + recordId + "-gearbox.log")
                  .starts_with("provider: quarn:batch-components/1\nquarn-work:\n"));
}

TEST_F(Dispatch, OneRefusedSubmissionFailsTheWholeBatch) {
  // Gives wrench a second job and puts the refused one in the middle, with a job on either side of
  // it.
  assign("gan-compile-002", "wrench");
  world_.write("standin-world/quarn/refuse", "job-id: gan-compile-001\n");
  const std::string report =
      wb::dispatchAssignedJobs({job("gan-plan-001"), job("gan-compile-001"), job("gan-compile-002")});
  ASSERT_TRUE(report.starts_with("workboard-dispatch: failed\nrequested-jobs: 3\n"
                                 "selected-jobs: gan-plan-001, gan-compile-001, gan-compile-002\n"
                                 "error: quarn submit-job refused for gan-compile-001: rejected: "))
      << report;
  // Four line feeds are the heading, the two job lines and the error, so there is no results or
  // feedback section.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4);
  for (const char* id : {"gan-plan-001", "gan-compile-001", "gan-compile-002"}) {
    EXPECT_EQ(row(id).rowStatus, "failed") << id;
    // Each row names the refused job, also the rows of the other two, since one refusal fails the
    // batch for all of them.
    EXPECT_TRUE(row(id).rowNotes.starts_with("dispatch failed: quarn submit-job refused for gan-compile-001: "));
    EXPECT_TRUE(row(id).rowNotes.ends_with("; profile-applied")) << row(id).rowNotes;
  }
  // wrench held two of the jobs: two failures, applied once per job.
  EXPECT_EQ(agent("wrench").operatorFailed, 6);
  const std::string events = world_.read(".frobbits-evaluation/workboard-events.log");
  EXPECT_EQ(count(events, "status: failed\n"), 3u);
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/evaluations.log"));
  // The directory must exist, because is_empty throws on a missing path. It just holds no bundle.
  EXPECT_TRUE(fs::is_empty(world_.evaluationRoot() / "returns"));
  for (const auto& call : world_.calls()) EXPECT_EQ(call.find("quarn\tbatch-feedback"), std::string::npos);
}

TEST_F(Dispatch, AQuarnThatCannotStartFailsTheBatch) {
  // The script would print a proper submission if it ran, so the failure can only come from
  // starting it.
  world_.write("not-executable", "#!/bin/sh\necho submitted q-1\n");
  world_.write("standin-world/programs.map", "quarn=" + (world_.root() / "not-executable").string() + "\n");
  const auto r = world_.run("corvane-agent", {"quarn-dispatch", "5"});
  // The program exits with 0 although the batch failed; a caller has to read the report to notice.
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("workboard-dispatch: failed\nrequested-jobs: 2\nselected-jobs: gan-plan-001, gan-compile-001\n"
                                "error: cannot start "))
      << r.out << r.err;
  for (const char* id : {"gan-plan-001", "gan-compile-001"}) {
    EXPECT_EQ(row(id).rowStatus, "failed") << id;
    EXPECT_TRUE(row(id).rowNotes.starts_with("dispatch failed: cannot start ")) << row(id).rowNotes;
  }
}

// A job of a kind without a realizer of its own is dispatched alone; the report is the dispatch's.
TEST_F(Dispatch, ProductionJobsAreRealizedThroughTheBatch) {
  const std::string report = wb::realizeAssignedJob(job("gan-plan-001"));
  EXPECT_TRUE(report.starts_with("workboard-dispatch: ok\nrequested-jobs: 1\nselected-jobs: gan-plan-001\n")) << report;
  EXPECT_EQ(row("gan-plan-001").rowStatus, "completed");
  // Realizing one job must not sweep in the other assigned one.
  EXPECT_EQ(row("gan-compile-001").rowStatus, "assigned");
}

// A compiler job whose id names no drill falls back to the batch dispatch.
TEST_F(Dispatch, CompilerJobsWithoutADrillFallBackToTheBatch) {
  world_.write(".frobbits-evaluation/world-jobs.tsv", "drill-compile-stage-008\tfrobbit\t1\t1\t0\tx\tT\tD\n");
  // The job was added after SetUp prepared the board, so the board is prepared again to give it a
  // row that assign() can update.
  ASSERT_TRUE(wb::ensureWorkboardReady());
  assign("drill-compile-stage-008", "wrench");
  const std::string report = wb::realizeAssignedJob(job("drill-compile-stage-008"));
  EXPECT_TRUE(report.starts_with("provider: quarn:batch-components/1\noperator: wrench (frobbit)\n"
                                 "note: no drill mapping; fell back to quarn dispatch\nworkboard-dispatch: ok\n"
                                 "requested-jobs: 1\nselected-jobs: drill-compile-stage-008\n"))
      << report;
  EXPECT_EQ(row("drill-compile-stage-008").rowStatus, "completed");
}

// A collect run that fails gives no result: the job ends failed, everywhere it is recorded.
TEST_F(Dispatch, AFailedCollectEndsTheJobFailed) {
  // Takes back the assignment from SetUp, so that the batch is gan-plan-001 and gan-compile-002
  // and the latter is submitted second, as q-2.
  ASSERT_TRUE(wb::updateWorkboardJob("gan-compile-001", [](WorkboardRow r) {
    r.rowStatus = "open";
    r.rowOperator = "";
    return r;
  }));
  assign("gan-compile-002", "wrench");
  // Only the collect step of q-2 fails; its submission is accepted, unlike the refused job above.
  world_.write("standin-world/quarn/failing-collect", "q-2\n");
  // Read before the dispatch. These starting values, 48 and 4, are also the base for wrench's
  // figures in the other tests.
  const auto before = agent("wrench");
  ASSERT_EQ(before.operatorReliability, 48);
  ASSERT_EQ(before.operatorFailed, 4);
  const auto run = world_.run("frobbits", {"workboard-dispatch", "2"});
  // The batch is still ok: a failed collect ends its own job, while a refused submission ends the
  // whole batch.
  ASSERT_TRUE(run.out.starts_with("workboard-dispatch: ok\nrequested-jobs: 2\nselected-jobs: gan-plan-001, gan-compile-002\n"))
      << run.out;
  // The printed report has to begin with the same bytes that were hashed, or the record id
  // computed here would match nothing.
  const std::string head = run.out.substr(0, run.out.find("\nquarn-learning-feedback:\n"));
  const std::string recordId = "dispatch-" + frobbits::transcriptHash(head);
  const std::string evidence = recordId + "-transcript.txt";

  EXPECT_EQ(row("gan-plan-001").rowStatus, "completed");
  EXPECT_EQ(agent("ledger").operatorCompleted, 27);
  // The note says returned even for a failed job, so the outcome has to be read from the status
  // field.
  EXPECT_EQ(row("gan-compile-002"), (WorkboardRow{"gan-compile-002", "failed", recordId, "wrench",
                                                  "returns/" + recordId + "-gan-compile-002.txt", evidence, "q-2",
                                                  "workboard-dispatch returned; profile-applied"}));
  const std::string bundle = world_.read(".frobbits-evaluation/returns/" + recordId + "-gan-compile-002.txt");
  // The error text of the collect run is kept as the job's result, which is also what makes the
  // status failed.
  EXPECT_NE(bundle.find("\nstatus: failed\nresult:\nquarn exited nonzero: collect failed for q-2"), std::string::npos)
      << bundle;
  const std::string events = world_.read(".frobbits-evaluation/workboard-events.log");
  EXPECT_NE(events.find("job-id: gan-compile-002\nstatus: failed\noperator: wrench\n"), std::string::npos) << events;
  // The same loss of 3 as for a blocked job, 48 to 45.
  EXPECT_EQ(agent("wrench").operatorReliability, 45);
  EXPECT_EQ(agent("wrench").operatorFailed, 5);
  EXPECT_EQ(agent("wrench").operatorCompleted, before.operatorCompleted);
  const auto calls = world_.calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "quarn\tbatch-feedback\tq-2\tfailed\t0\tfrobbits-workboard"),
            calls.end());
  const std::string returns = world_.run("frobbits", {"returns"}).out;
  // The returns command runs as a new program, so it finds the failed status in the stored files.
  EXPECT_NE(returns.find("  gan-compile-002 kind=production status=failed\n"), std::string::npos) << returns;
  EXPECT_NE(returns.find("    return-summary: status=failed\n"), std::string::npos) << returns;
}

// Only a collected text that is a failed run's text counts as a failure.
TEST(CollectedOutcomeStatus, Table) {
  // The failure text must open the collected text and match in case: after "note: " or with a
  // capital Q the job is just returned. Otherwise a status inside the text decides, written with
  // either a colon or an equals sign, and returned is the result when there is none.
  const std::pair<std::string, std::string> cases[] = {
      {"quarn exited nonzero: collect failed for q-2", "failed"},
      {"quarn exited nonzero: ", "failed"},
      {"{\"output\":\"done; quarn exited nonzero: earlier\",\n\"verdict\":\"Success\"}", "returned"},
      {"note: quarn exited nonzero: earlier", "returned"},
      {"{\"output\":\"status: blocked\",\n\"verdict\":\"Success\"}", "blocked"},
      {"{\"output\":\"status=done\",\n\"verdict\":\"Success\"}", "completed"},
      {"Quarn exited nonzero: x", "returned"},
  };
  for (const auto& [text, status] : cases) EXPECT_EQ(wb::collectedOutcomeStatus(text), status) << text;
}

TEST(FeedbackScore, Table) {
  // A job that came back without a stated status still earns the full 70.
  for (const char* status : {"returned", "completed", "done"}) EXPECT_EQ(wb::feedbackScore(status), 70) << status;
  // Statuses are matched in case, so "Completed" scores 0, as does an empty status.
  for (const char* status : {"blocked", "failed", "", "Completed"}) EXPECT_EQ(wb::feedbackScore(status), 0) << status;
}

}  // namespace
}  // namespace corvane::e2e
