/*
 * Checks the two directions in which workflows and workboard jobs affect each other. Linking
 * records a job-to-workflow row and updates the job's board row, and a later sync pushes the
 * workflow's state and revision to the linked jobs. Mirroring goes the other way: finished,
 * blocked or returned jobs move quarn-work stages, after which the workflow state is derived again
 * and stored. The tests read the ledgers and the board back after these calls, under a fixed clock
 * so that stamps and transition ids can be compared exactly.
 */
#include "frobbits/workflow/workboard.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "corvane/core/files.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "board_rows.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::workflow {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::FixedClock;
using frobbits::testing::ScratchWorld;
using Texts = std::vector<std::string>;

const std::string kStamp = "2026-12-27T10:00:00Z";

// Only the id, the state and the current revision vary; both timestamps lie before kStamp, so a
// refreshed update stamp is visible.
AccelerateWorkflow workflow(std::string id, WorkflowState state = WorkflowState::WorkflowPending,
                            std::string revision = "unstarted") {
  return AccelerateWorkflow{std::move(id), "workboard-program", "p", "accelerate-lab", "quartz", 1, state,
                            "unstarted",   std::move(revision), "2026-01-01T00:00:00Z", "2026-01-01T00:00:00Z"};
}


class WorkflowLinks : public frobbits::testing::EvaluationRootTest {
 protected:
  frobbits::testing::FixedClock clock{kStamp};
};

TEST(WorkflowLinkRows, ReaderRules) {
  const std::string a = "j\tw\ts";
  const std::string emptyField = "j\t\ts";
  const std::string two = "j\tw";
  const std::string four = "j\tw\ts\tx";
  const std::string header = linkHeader;
  const std::string workflowHeaderLike = "workflow-id\tx\ty";
  const std::string jobIdLike = "job-id-7\tw\ts";
  // A link row needs exactly three fields, and an empty one counts. The header is dropped, and so
  // is a row whose first field is workflow-id, although it has three fields. A job id that merely
  // begins like a column name, such as job-id-7, is kept.
  EXPECT_EQ(mapMaybeLink({a, emptyField, two, four, header, workflowHeaderLike, jobIdLike, ""}),
            (std::vector<WorkflowWorkboardLink>{{"j", "w", "s"}, {"j", "", "s"}, {"job-id-7", "w", "s"}}));
  // Tab and newline each become a space, so a link stays one line of three fields whatever its
  // texts contain.
  EXPECT_EQ(renderLink({"a\tb", "w\n", "s"}), "a b\tw \ts");
  EXPECT_EQ(corvane::textform::show(WorkflowWorkboardLink{"j", "w", "s"}),
            R"(WorkflowWorkboardLink {linkJobId = "j", linkWorkflowId = "w", linkStamp = "s"})");
  EXPECT_NE((WorkflowWorkboardLink{"j", "w", "s"}), (WorkflowWorkboardLink{"j", "w", "t"}));
}

TEST_F(WorkflowLinks, LinkingRewritesTheLedgerAndTheRow) {
  // An unlinked job yields an empty string, not an error, and the lookup leaves a ledger holding
  // just its header.
  EXPECT_EQ(workflowForWorkboardJob("gan-plan-001"), "");
  EXPECT_EQ(file("workflow-workboard-links.tsv"), linkHeader + "\n");

  ASSERT_TRUE(store::storeWorkflow(workflow("W")));
  ASSERT_TRUE(store::storeWorkflow(workflow("V")));
  EXPECT_EQ(linkWorkflowToWorkboard("W", "gan-plan-001"),
            "workflow-link-workboard: ok\nworkflow-id: W\njob-id: gan-plan-001");
  EXPECT_EQ(file("workflow-workboard-links.tsv"), linkHeader + "\ngan-plan-001\tW\t" + kStamp + "\n");
  const WorkboardRow linked = frobbits::testing::boardRowOf("gan-plan-001");
  // A pending workflow still puts the job at running. The link note goes in front of the notes the
  // row already had, here catalog-seed.
  EXPECT_EQ(linked, (WorkboardRow{"gan-plan-001", "running", "", "quartz", "", "", "",
                                  "workflow=W; stages in workflow-stages.tsv; catalog-seed"}));

  // A second job of W, then the first job moved to V: one row per job, the newest first.
  EXPECT_EQ(linkWorkflowToWorkboard("W", "gan-review-001").substr(0, 27), "workflow-link-workboard: ok");
  EXPECT_EQ(linkWorkflowToWorkboard("V", "gan-plan-001").substr(0, 27), "workflow-link-workboard: ok");
  // Relinking gan-plan-001 replaces its old row and moves it to the front, so W keeps only
  // gan-review-001.
  EXPECT_EQ(readWorkflowWorkboardLinks().value(),
            (std::vector<WorkflowWorkboardLink>{{"gan-plan-001", "V", kStamp}, {"gan-review-001", "W", kStamp}}));
  // Notes are added to, not replaced: the text about W stays behind the newer text about V. The
  // current workflow must therefore be taken from the link ledger, not from the notes.
  EXPECT_EQ(frobbits::testing::boardRowOf("gan-plan-001").rowNotes,
            "workflow=V; stages in workflow-stages.tsv; workflow=W; stages in workflow-stages.tsv; catalog-seed");
  EXPECT_EQ(workflowForWorkboardJob("gan-plan-001"), "V");
}

TEST_F(WorkflowLinks, LinkRefusals) {
  EXPECT_EQ(linkWorkflowToWorkboard("nope", "gan-plan-001"), "workflow-link-workboard: workflow not found: nope");
  // The workflow is looked up before the link is written, so an unknown one leaves no row.
  EXPECT_EQ(file("workflow-workboard-links.tsv"), linkHeader + "\n");
  ASSERT_TRUE(store::storeWorkflow(workflow("W")));
  EXPECT_EQ(linkWorkflowToWorkboard("W", "no-such-job"),
            "workflow-link-workboard: failed\nerror: workboard job not found: no-such-job");
  // The link row is written before the row update and stays.
  EXPECT_EQ(workflowForWorkboardJob("no-such-job"), "W");
}

TEST_F(WorkflowLinks, LinkAndSyncStatusTables) {
  using WS = WorkflowState;
  // Linking and syncing map states differently. Linking gives completed for a completed workflow
  // and running for the other four states. Syncing also tells blocked and failed apart, and failed
  // becomes returned on the board.
  const struct {
    WorkflowState state;
    std::string linked;
    std::string synced;
  } cases[] = {
      {WS::WorkflowPending, "running", "running"},  {WS::WorkflowRunning, "running", "running"},
      {WS::WorkflowCompleted, "completed", "completed"}, {WS::WorkflowBlocked, "running", "blocked"},
      {WS::WorkflowFailed, "running", "returned"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(workflowWorkboardStatus(c.state), c.synced);
    ASSERT_TRUE(store::storeWorkflow(workflow("W", c.state, "rev-1")));
    // Puts marker values in the row, so that the checks after linking can show that the update
    // stamp and the result reference were left alone.
    ASSERT_TRUE(workboard::updateWorkboardJob("gan-model-001", [](WorkboardRow r) {
      r.rowUpdated = "u";
      r.rowResultRef = "old";
      return r;
    }));
    ASSERT_EQ(linkWorkflowToWorkboard("W", "gan-model-001").substr(0, 27), "workflow-link-workboard: ok");
    // Read after linking, so the notes that grow with each round are already included. The sync
    // may then change only the status and the result reference; the comparison of whole rows
    // catches any other change.
    WorkboardRow expected = frobbits::testing::boardRowOf("gan-model-001");
    EXPECT_EQ(expected.rowStatus, c.linked);
    EXPECT_EQ(expected.rowResultRef, "old");
    EXPECT_EQ(expected.rowUpdated, "u");
    syncLinkedWorkboardJobs("W");
    expected.rowStatus = c.synced;
    expected.rowResultRef = "rev-1";
    EXPECT_EQ(frobbits::testing::boardRowOf("gan-model-001"), expected);
  }
  // An empty revision empties the result reference.
  ASSERT_TRUE(store::storeWorkflow(workflow("W", WS::WorkflowRunning, "")));
  syncLinkedWorkboardJobs("W");
  EXPECT_EQ(frobbits::testing::boardRowOf("gan-model-001").rowResultRef, "");

  // A workflow no link names, and one whose linked job has no row, write nothing to the board.
  ASSERT_TRUE(store::storeWorkflow(workflow("lonely", WS::WorkflowCompleted)));
  ASSERT_TRUE(store::storeWorkflow(workflow("ghost", WS::WorkflowCompleted)));
  (void)linkWorkflowToWorkboard("ghost", "no-such-job");
  // The whole file text is compared, so even a rewrite with different formatting would show.
  const std::string board = file("workboard.tsv");
  syncLinkedWorkboardJobs("lonely");
  syncLinkedWorkboardJobs("ghost");
  // This id was never stored as a workflow, and the sync passes over it without a board change.
  syncLinkedWorkboardJobs("missing");
  EXPECT_EQ(file("workboard.tsv"), board);
}

// Builds a stage of the class that mirroring looks at. The values before, old-evidence and earlier
// are markers: if they survive a call, the mirror did not write those fields.
WorkflowStage quarnStage(std::string id, std::string scope, StageState state = StageState::StagePending,
                         Texts dependencies = {}) {
  WorkflowStage s;
  s.stageWorkflowId = "W";
  s.stagePlanVersion = 1;
  s.stageId = std::move(id);
  s.stageClass = "quarn-work";
  s.stageRepositoryScope = std::move(scope);
  s.stageDependencies = std::move(dependencies);
  s.stageState = state;
  s.stageMaxAttempts = 2;
  s.stageFailureContext = "before";
  s.stageEvidenceRef = "old-evidence";
  s.stageUpdatedAt = "earlier";
  return s;
}

// Fills only the fields that mirroring reads: id, status, evidence and notes.
WorkboardRow boardRow(std::string id, std::string status, std::string evidence = "ev", std::string notes = "n") {
  return WorkboardRow{std::move(id), std::move(status), "", "", "", std::move(evidence), "", std::move(notes)};
}

TEST(QuarnWorkMirror, OneStage) {
  using SS = StageState;
  // gan-plan-001 appears twice on purpose, and the first row decides: its completed status gives a
  // verified stage with ev-1, and the blocked row after it has no effect.
  const std::vector<WorkboardRow> rows = {
      boardRow("gan-plan-001", "completed", "ev-1"), boardRow("gan-plan-001", "blocked"),
      boardRow("blocked-job", "blocked", "ev-2", "stuck"), boardRow("returned-job", "returned", "", ""),
      boardRow("done-job", "done"), boardRow("running-job", "running"), boardRow("shouted-job", "Completed"),
      boardRow("workboard:doubled", "completed"), boardRow("Workboard:cased", "completed"),
  };
  // The stage class must match exactly; a capital letter or a leading space leaves the stage out
  // of mirroring.
  auto other = quarnStage("s", "workboard:gan-plan-001");
  other.stageClass = "Quarn-work";
  auto padded = quarnStage("s", "workboard:gan-plan-001");
  padded.stageClass = " quarn-work";
  // Only pending and available stages move, and only if their dependencies are verified. Completed
  // gives verified, blocked gives blocked and returned gives failed; done, running and a
  // capitalised Completed change nothing. A move takes over the job's evidence even when it is
  // empty, while the notes replace the failure context only for blocked and returned jobs.
  const struct {
    WorkflowStage stage;
    SS state;
    std::string evidence;
    std::string failureContext;
  } cases[] = {
      {quarnStage("s", "workboard:gan-plan-001"), SS::StageVerified, "ev-1", "before"},
      {quarnStage("s", "gan-plan-001", SS::StageAvailable), SS::StageVerified, "ev-1", "before"},
      {quarnStage("s", "workboard:blocked-job"), SS::StageBlocked, "ev-2", "stuck"},
      {quarnStage("s", "workboard:returned-job"), SS::StageFailed, "", ""},
      {quarnStage("s", "workboard:done-job"), SS::StagePending, "old-evidence", "before"},
      {quarnStage("s", "workboard:running-job"), SS::StagePending, "old-evidence", "before"},
      {quarnStage("s", "workboard:shouted-job"), SS::StagePending, "old-evidence", "before"},
      {quarnStage("s", "workboard:no-row"), SS::StagePending, "old-evidence", "before"},
      {quarnStage("s", "workboard:workboard:doubled"), SS::StageVerified, "ev", "before"},
      {quarnStage("s", "Workboard:cased"), SS::StageVerified, "ev", "before"},
      {quarnStage("s", "workboard:gan-plan-001", SS::StageAssigned), SS::StageAssigned, "old-evidence", "before"},
      {quarnStage("s", "workboard:gan-plan-001", SS::StageRunning), SS::StageRunning, "old-evidence", "before"},
      {quarnStage("s", "workboard:gan-plan-001", SS::StageLanded), SS::StageLanded, "old-evidence", "before"},
      {quarnStage("s", "workboard:gan-plan-001", SS::StageBlocked), SS::StageBlocked, "old-evidence", "before"},
      {quarnStage("s", "workboard:gan-plan-001", SS::StagePending, {"v"}), SS::StageVerified, "ev-1", "before"},
      {quarnStage("s", "workboard:gan-plan-001", SS::StagePending, {"v", "u"}), SS::StagePending, "old-evidence",
       "before"},
      {other, SS::StagePending, "old-evidence", "before"},
      {padded, SS::StagePending, "old-evidence", "before"},
  };
  for (const auto& c : cases) {
    // The set holds the verified stage ids. A stage that depends on v may move, whereas one that
    // depends on v and u stays pending because u is not in it.
    const auto after = syncExternalStage("S", {"v"}, rows, c.stage);
    const std::string what = c.stage.stageRepositoryScope + " " + renderStageState(c.stage.stageState);
    EXPECT_EQ(after.stageState, c.state) << what;
    EXPECT_EQ(after.stageEvidenceRef, c.evidence) << what;
    EXPECT_EQ(after.stageFailureContext, c.failureContext) << what;
    // The stamp S is written only along with a state change, so repeated syncs do not touch
    // settled stages.
    EXPECT_EQ(after.stageUpdatedAt, after.stageState == c.stage.stageState ? "earlier" : "S") << what;
    if (after.stageState == c.stage.stageState) {
      EXPECT_EQ(after, c.stage) << what;
    }
  }
  // One prefix is removed, in lower case only. A scope of workboard:workboard:doubled therefore
  // finds the job workboard:doubled, and Workboard:cased is looked up as it stands.
  EXPECT_EQ(dropWorkboardPrefix("workboard:workboard:x"), "workboard:x");
  EXPECT_EQ(dropWorkboardPrefix("Workboard:x"), "Workboard:x");
}

TEST_F(WorkflowLinks, MirroringRounds) {
  // Readiness seeds the board; then the two jobs are finished.
  for (const char* job : {"gan-plan-001", "gan-review-001"})
    ASSERT_TRUE(workboard::updateWorkboardJob(job, [](WorkboardRow r) {
      r.rowStatus = "completed";
      r.rowEvidenceRef = "evidence-of-" + r.rowJobId;
      return r;
    }));
  // Both jobs are complete, but the second stage depends on the first, which is not yet verified
  // when the round begins.
  auto first = quarnStage("W-s1", "workboard:gan-plan-001", StageState::StageAvailable);
  first.stageAssignedOperator = "quartz";
  const auto second = quarnStage("W-s2", "workboard:gan-review-001", StageState::StagePending, {"W-s1"});
  const AccelerateWorkflow w = workflow("W");

  // W is not stored by this test beforehand; the call itself writes the workflow and its stages.
  const auto round1 = syncExternalWorkboardStages(w, {first, second});
  ASSERT_TRUE(round1) << round1.error();
  EXPECT_EQ(round1.value().second.at(0).stageState, StageState::StageVerified);
  // Dependencies are judged by the states the stages had on entry. A stage verified in this round
  // releases its dependents only in the next, so a chain of stages needs one round per link.
  EXPECT_EQ(round1.value().second.at(1).stageState, StageState::StagePending);
  // One verified and one pending stage derive to pending, yet the update stamp is refreshed.
  EXPECT_EQ(round1.value().first.workflowState, WorkflowState::WorkflowPending);
  EXPECT_EQ(round1.value().first.workflowUpdatedAt, kStamp);
  EXPECT_EQ(store::workflowById("W").value(), round1.value().first);
  EXPECT_EQ(store::stagesForWorkflow("W").value(), round1.value().second);
  const auto transitions = store::readWorkflowTransitions().value();
  ASSERT_EQ(transitions.size(), 1u);
  // Only the moved stage leaves a transition. Its operator is the stage's assigned one, and its
  // reason names the job without the prefix. Building the expected value with newTransition works
  // because the fixed clock gives the same stamp and so the same id.
  EXPECT_EQ(transitions[0], store::newTransition("W", "W-s1", "available", "verified", "quartz",
                                                 "linked Quarn workboard stage: gan-plan-001",
                                                 "evidence-of-gan-plan-001", ""));

  // Feeds the first result back in. W-s1 now counts as verified, so W-s2 follows and the workflow
  // completes. W-s1 no longer moves, which is why the ledger holds two transitions and not three.
  const auto round2 = syncExternalWorkboardStages(round1.value().first, round1.value().second);
  ASSERT_TRUE(round2);
  EXPECT_EQ(round2.value().second.at(1).stageState, StageState::StageVerified);
  EXPECT_EQ(round2.value().first.workflowState, WorkflowState::WorkflowCompleted);
  EXPECT_EQ(store::readWorkflowTransitions().value().size(), 2u);
}

TEST_F(WorkflowLinks, MirroringWithoutQuarnWorkStillStores) {
  WorkflowStage plain = quarnStage("W-s1", "src/", StageState::StageRunning);
  plain.stageClass = "implementation";
  const auto round = syncExternalWorkboardStages(workflow("W"), {plain});
  ASSERT_TRUE(round);
  EXPECT_EQ(round.value().second, std::vector<WorkflowStage>{plain});
  AccelerateWorkflow expected = workflow("W");
  // The state is derived from the running stage although no stage was mirrored, and the workflow
  // is stored with a new stamp.
  expected.workflowState = WorkflowState::WorkflowRunning;
  expected.workflowUpdatedAt = kStamp;
  EXPECT_EQ(store::workflowById("W").value(), expected);
  EXPECT_TRUE(store::readWorkflowTransitions().value().empty());
  // No board at all is no failure either.
  EXPECT_FALSE(fs::exists(root() / "workboard.tsv"));
}

// Without a config the calls fail in different ways. The ledger reader and the mirroring return
// the error, linking puts its command name in front of it, and the job lookup returns an empty
// string, just as for an unlinked job. The board sync returns nothing, so a caller cannot tell
// that it did no work.
TEST(WorkflowLinksNoConfig, ReportsAndCreatesNothing) {
  ScratchWorld world;
  const std::string notFound = "frobbit.config not found near executable or working directory";
  EXPECT_EQ(readWorkflowWorkboardLinks().error(), notFound);
  EXPECT_EQ(linkWorkflowToWorkboard("W", "j"), "workflow-link-workboard: " + notFound);
  EXPECT_EQ(workflowForWorkboardJob("j"), "");
  syncLinkedWorkboardJobs("W");
  EXPECT_EQ(syncExternalWorkboardStages(workflow("W"), {}).error(), notFound);
  EXPECT_TRUE(fs::is_empty(world.root()));
}

}  // namespace
}  // namespace frobbits::workflow
