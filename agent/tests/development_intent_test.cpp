/*
 * Checks three things about a development job: how request words turn into an intent and an
 * objective, how that intent is kept in and read from a board row's notes, and how a completed
 * repair that landed nothing is found and reopened. The first two tests are tables over plain
 * values. The fixture tests go through the stored board, workflow and stage files, and their steps
 * build on each other: a workflow must be stored and linked to its row before recovery can find
 * it.
 */
#include "frobbits/development/intent.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "frobbits/firms.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/workboard.hpp"
#include "board_rows.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::development {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using workflow::AccelerateWorkflow;
using workflow::StageState;
using workflow::WorkflowStage;
using DI = DevelopmentIntent;

const std::string kStamp = "2026-12-27T10:00:00Z";
// This text and the next one stand in as the objective when no words are left once the flags have
// been taken out.
const std::string kImplementationDefault = "complete the bounded implementation through an accepted Veyrin landing";
const std::string kRepairDefault = "restore the current submission to a clean Veyrin vaziroz";

TEST(DevelopmentRequests, FlagsAndObjectives) {
  // A flag counts wherever it stands, may be repeated and is removed from the words. Only the
  // exact spelling is a flag: "--repair=x" and "--Repair" stay ordinary words, so that request
  // keeps the implementation intent. Repeated plain words are kept, so "a", "a" gives the
  // objective "a a".
  const struct {
    Texts arguments;
    DI intent;
    Texts words;
    std::string objective;
  } cases[] = {
      {{"a", "--repair", "b", "c"}, DI::DevelopmentRepair, {"a", "b", "c"}, "a b c"},
      {{"--repair", "x", "--repair"}, DI::DevelopmentRepair, {"x"}, "x"},
      {{"--implementation", "x"}, DI::DevelopmentImplementation, {"x"}, "x"},
      {{"-repair", "--Repair", "--repair=x"}, DI::DevelopmentImplementation, {"-repair", "--Repair", "--repair=x"},
       "-repair --Repair --repair=x"},
      {{}, DI::DevelopmentImplementation, {}, kImplementationDefault},
      {{"--implementation"}, DI::DevelopmentImplementation, {}, kImplementationDefault},
      {{"--repair", "--repair"}, DI::DevelopmentRepair, {}, kRepairDefault},
      {{"a", "a"}, DI::DevelopmentImplementation, {"a", "a"}, "a a"},
  };
  for (const auto& c : cases) {
    const auto parsed = parseDevelopmentRequest(c.arguments);
    ASSERT_TRUE(parsed) << c.objective;
    EXPECT_EQ(parsed.value().first, c.intent) << c.objective;
    EXPECT_EQ(parsed.value().second, c.words);
    EXPECT_EQ(developmentObjectiveFor(parsed.value().first, parsed.value().second), c.objective);
  }
  // The two flags exclude each other in either order, with or without words between them.
  for (const Texts& both : {Texts{"--repair", "--implementation"}, Texts{"x", "--implementation", "y", "--repair"}})
    EXPECT_EQ(parseDevelopmentRequest(both).error(), "choose either --repair or --implementation");
  EXPECT_EQ(developmentRank(DI::DevelopmentImplementation), Rank::Vadire);
  EXPECT_EQ(developmentRank(DI::DevelopmentRepair), Rank::Frobbit);
}

// Builds a stage that meets every condition of a false clean verification: repair class, verified
// state and no landed diff, since stageLandedDiffRef keeps its default. The tests below spoil one
// field at a time, so a new condition in falseCleanVerification has to be met here as well.
WorkflowStage verifiedRepair(const std::string& workflowId) {
  WorkflowStage s;
  s.stageWorkflowId = workflowId;
  s.stageId = workflowId + "-v1-stage-1";
  s.stageClass = "repair-or-verify";
  s.stageState = StageState::StageVerified;
  return s;
}

// The answer is true only for a completed workflow with at least one stage, where every stage is a
// verified repair without a landed diff. Each false row breaks one of these conditions. In the
// fourth row a good stage stands beside a superseded one, which shows that one matching stage is
// not enough.
TEST(DevelopmentRequests, FalseCleanVerificationTable) {
  AccelerateWorkflow completed;
  completed.workflowId = "W";
  completed.workflowState = workflow::WorkflowState::WorkflowCompleted;
  AccelerateWorkflow running = completed;
  running.workflowState = workflow::WorkflowState::WorkflowRunning;
  // Changes a fresh stage and returns it, so that a row can spell out its one difference inside
  // the table.
  auto with = [](auto change) {
    WorkflowStage s = verifiedRepair("W");
    change(s);
    return s;
  };
  const struct {
    AccelerateWorkflow workflow;
    std::vector<WorkflowStage> stages;
    bool answer;
  } cases[] = {
      {completed, {verifiedRepair("W"), verifiedRepair("W")}, true},
      {completed, {}, false},
      {running, {verifiedRepair("W")}, false},
      {completed, {verifiedRepair("W"), with([](WorkflowStage& s) { s.stageState = StageState::StageSuperseded; })}, false},
      {completed, {with([](WorkflowStage& s) { s.stageState = StageState::StageLanded; })}, false},
      {completed, {with([](WorkflowStage& s) { s.stageClass = "implementation"; })}, false},
      {completed, {with([](WorkflowStage& s) { s.stageLandedDiffRef = "diff-1"; })}, false},
  };
  // The rows have no names, so the index is printed to tell which one failed.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(falseCleanVerification(cases[i].workflow, cases[i].stages), cases[i].answer) << i;
}

class DevelopmentJobs : public frobbits::testing::EvaluationRootTest {
 protected:
  // Recovery stamps the reopened row and its event with the current time; the fixed clock lets
  // both be compared as whole text.
  frobbits::testing::FixedClock clock{kStamp};
  void SetUp() override { ASSERT_TRUE(workboard::ensureWorkboardReady()); }
  // Replaces instead of adding: all rows with this job id go before the new one is appended, so a
  // test can set the same job repeatedly and still have one row for it. The row moves to the end
  // of the board.
  void setRow(const WorkboardRow& row) {
    auto rows = workboard::readWorkboardRows().value();
    std::erase_if(rows, [&](const WorkboardRow& r) { return r.rowJobId == row.rowJobId; });
    rows.push_back(row);
    ASSERT_TRUE(workboard::writeWorkboardRows(rows));
  }
};

TEST_F(DevelopmentJobs, RecordingAndReadingTheIntent) {
  // The fields are positional: job id, status, update time, operator, result, evidence, one more
  // reference, and the notes last.
  setRow(WorkboardRow{"dev-1", "assigned", "2026-01-01T00:00:00Z", "wrench", "r", "e", "q", ""});
  ASSERT_TRUE(persistDevelopmentIntent("dev-1", DI::DevelopmentRepair));
  // The board keeps its fields trimmed, so the marker's trailing blank does not come back.
  EXPECT_EQ(frobbits::testing::boardRowOf("dev-1"),
            (WorkboardRow{"dev-1", "assigned", "2026-01-01T00:00:00Z", "wrench", "r", "e", "q",
                          "development-intent=repair;"}));
  EXPECT_EQ(developmentIntentForJob("dev-1").value(), DI::DevelopmentRepair);
  // A second recording goes in front of the first and does not remove it. That works because
  // reading takes the first marker: the notes now hold implementation, then repair, and the job
  // counts as implementation. Appending the new marker instead would leave the old intent in
  // force.
  ASSERT_TRUE(persistDevelopmentIntent("dev-1", DI::DevelopmentImplementation));
  EXPECT_EQ(frobbits::testing::boardRowOf("dev-1").rowNotes, "development-intent=implementation; development-intent=repair;");
  EXPECT_EQ(persistDevelopmentIntent("missing", DI::DevelopmentRepair).error(), "workboard job not found: missing");

  // Notes without a marker mean implementation, and a marker may stand after other text. With two
  // markers the first one decides, whichever intent it names.
  const struct {
    std::string notes;
    DI intent;
  } notes[] = {
      {"", DI::DevelopmentImplementation},
      {"old notes", DI::DevelopmentImplementation},
      {"x development-intent=repair; y", DI::DevelopmentRepair},
      {"development-intent=repair; development-intent=implementation; ", DI::DevelopmentImplementation},
      {"development-intent=implementation; development-intent=repair; ", DI::DevelopmentImplementation},
  };
  for (const auto& n : notes) {
    setRow(WorkboardRow{"dev-2", "open", "", "", "", "", "", n.notes});
    EXPECT_EQ(developmentIntentForJob("dev-2").value(), n.intent) << n.notes;
  }
  EXPECT_EQ(developmentIntentForJob("nobody").error(), "unknown workboard job: nobody");

  // An active repair workflow decides over the notes.
  setRow(WorkboardRow{"dev-3", "assigned", "", "wrench", "", "", "", "development-intent=implementation; "});
  const auto w = workflow::createAcceptedWorkflow("development", "dev-3", *lookupFirm("ledger-and-sons"), "ledger",
                                                  "r", "h", {"o"}, "x");
  ASSERT_TRUE(w);
  // Replaces the stages made at creation with one of the repair class. The intent of an active
  // workflow is taken from its stage class, so the answer is repair although the row's notes say
  // implementation.
  ASSERT_TRUE(workflow::store::storeWorkflowStages(w.value().workflowId, {verifiedRepair(w.value().workflowId)}));
  EXPECT_EQ(developmentIntentForJob("dev-3").value(), DI::DevelopmentRepair);
}

TEST_F(DevelopmentJobs, RecoveringAFalseCleanVerification) {
  auto w = workflow::createAcceptedWorkflow("development", "dev-4", *lookupFirm("ledger-and-sons"), "ledger", "r", "h",
                                            {"o"}, "x")
               .value();
  // The completed state and the verified stage together make this workflow a false clean
  // verification; with either missing, recovery would leave the job alone.
  w.workflowState = workflow::WorkflowState::WorkflowCompleted;
  ASSERT_TRUE(workflow::store::storeWorkflow(w));
  ASSERT_TRUE(workflow::store::storeWorkflowStages(w.workflowId, {verifiedRepair(w.workflowId)}));
  const WorkboardRow completed{"dev-4", "completed", "2026-01-01T00:00:00Z", "wrench", "result", "ev-9", "q-1", "n"};

  // The workflow exists but no link ties it to the job yet. Recovery reports that before it writes
  // an event, hence no log file.
  EXPECT_EQ(recoverFalseCleanVerification(completed).error(), "completed job has no linked workflow");
  EXPECT_FALSE(fs::exists(root() / "workboard-events.log"));

  setRow(completed);
  ASSERT_TRUE(workflow::linkWorkflowToWorkboard(w.workflowId, "dev-4").starts_with("workflow-link-workboard: ok"));
  // Linking updates the board row as well, so the completed row is put back to give recovery the
  // state it is meant for.
  setRow(completed);
  EXPECT_EQ(recoverFalseCleanVerification(completed).value(), true);
  // Reopening empties the result and evidence fields but keeps the operator and "q-1". The old
  // note "n" gives way to an implementation marker and the id of the earlier workflow, so the
  // trail to it is not lost.
  EXPECT_EQ(frobbits::testing::boardRowOf("dev-4"), (WorkboardRow{"dev-4", "open", kStamp, "wrench", "", "", "q-1",
                                          "development-intent=implementation; previous-false-verification=" +
                                              w.workflowId}));
  // The event keeps what the row loses: "ev-9" is gone from the board but still stands here as the
  // evidence.
  const std::string events = file("workboard-events.log");
  EXPECT_NE(events.find("job-id: dev-4\nstatus: reopened\noperator: wrench\ntimestamp: " + kStamp +
                        "\nevidence-ref: ev-9\nnotes: false clean-build verification preserved as " + w.workflowId),
            std::string::npos)
      << events;
  // The linked workflow still has a repair stage, but it is completed and so no longer active. The
  // new marker in the notes decides.
  EXPECT_EQ(developmentIntentForJob("dev-4").value(), DI::DevelopmentImplementation);

  // The row has vanished meanwhile: the update fails, the event is still written.
  auto rows = workboard::readWorkboardRows().value();
  std::erase_if(rows, [](const WorkboardRow& r) { return r.rowJobId == "dev-4"; });
  ASSERT_TRUE(workboard::writeWorkboardRows(rows));
  EXPECT_EQ(recoverFalseCleanVerification(completed).error(), "workboard job not found: dev-4");
  std::size_t blocks = 0;
  // Moving one position past each match keeps the search from finding the same block again. Two
  // blocks are expected, one from the successful recovery and one from the attempt whose row was
  // gone.
  for (std::size_t at = 0; (at = file("workboard-events.log").find("status: reopened", at)) != std::string::npos; ++at)
    ++blocks;
  EXPECT_EQ(blocks, 2u);

  // A workflow that did land is no false verification.
  auto landed = verifiedRepair(w.workflowId);
  landed.stageLandedDiffRef = "diff";
  ASSERT_TRUE(workflow::store::storeWorkflowStages(w.workflowId, {landed}));
  // The row is still missing here, yet the result is a plain false and not an error: the stages
  // are judged before the board is touched.
  EXPECT_EQ(recoverFalseCleanVerification(completed).value(), false);
}

}  // namespace
}  // namespace frobbits::development
