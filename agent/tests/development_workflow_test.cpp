/*
 * Checks how a development job gets its workflow: an active one of the same intent is reused,
 * another intent is refused, and otherwise a single-stage workflow is created under the operator's
 * firm and linked to the board row. The tests call the creating functions and then read the stored
 * workflow, stage, plan, link and board rows back to see what was written, also after a failure.
 * The intent of an existing workflow is not stored as such but read from its stage class, which is
 * why several tests alter the stage rows.
 */
#include "frobbits/development/workflow.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "corvane/core/digest.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "frobbits/workflow/workboard.hpp"
#include "board_rows.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::development {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using workflow::StageState;
using workflow::WorkflowStage;
using DI = DevelopmentIntent;

const std::string kStamp = "2026-12-27T10:00:00Z";

// The repository path goes into the context text that is hashed for the plan, so the tests that
// compare or vary it set it here.
CompileTarget target(std::string repository = "/w/project") {
  CompileTarget t;
  t.ctVeyrinConfig = "veyrin.json";
  t.ctRepository = std::move(repository);
  return t;
}


class DevelopmentWorkflows : public frobbits::testing::EvaluationRootTest {
 protected:
  frobbits::testing::FixedClock clock{kStamp};
  // A board holding the catalogue and one extra job row of this id.
  void boardWith(const std::string& jobId) {
    ASSERT_TRUE(workboard::ensureWorkboardReady());
    auto rows = workboard::readWorkboardRows().value();
    // The row is appended without looking for an older one, so the id has to be new to the board.
    rows.push_back(WorkboardRow{jobId, "assigned", "", "wrench", "", "", "", ""});
    ASSERT_TRUE(workboard::writeWorkboardRows(rows));
  }
};

TEST(DevelopmentIntentTable, StageTexts) {
  EXPECT_EQ(developmentIntentName(DI::DevelopmentRepair), "repair");
  EXPECT_EQ(developmentStageClass(DI::DevelopmentRepair), "repair-or-verify");
  EXPECT_EQ(developmentCapabilities(DI::DevelopmentImplementation), (Texts{"haskell", "verification"}));
  EXPECT_EQ(developmentCapabilities(DI::DevelopmentRepair), Texts{"haskell"});
  // The shown form is the enumerator's own name; the short word "repair" from
  // developmentIntentName is the one that goes into context and error texts.
  EXPECT_EQ(corvane::textform::show(DI::DevelopmentRepair), "DevelopmentRepair");
}

TEST_F(DevelopmentWorkflows, RefusedOperatorWritesNothing) {
  // "bob" belongs to no firm, so there is no manager to create a workflow under. Both entry points
  // pass the same error on, and it comes before any stage or board file is made.
  EXPECT_EQ(createDevelopmentWorkflow(target(), "gan-model-001", "bob", DI::DevelopmentRepair).error(),
            "assigned operator has no firm: bob");
  EXPECT_EQ(ensureDevelopmentWorkflow(target(), "gan-model-001", "bob", DI::DevelopmentRepair).error(),
            "assigned operator has no firm: bob");
  // The lookup of an active workflow creates the workflow ledger; nothing else is written.
  EXPECT_EQ(file("workflows.tsv"), workflow::store::workflowHeader + "\n");
  EXPECT_FALSE(fs::exists(root() / "workflow-stages.tsv"));
  EXPECT_FALSE(fs::exists(root() / "workboard.tsv"));
}

TEST_F(DevelopmentWorkflows, CreationShapesOneStageUnderTheFirmsManager) {
  for (const DI intent : {DI::DevelopmentImplementation, DI::DevelopmentRepair}) {
    // Each intent gets a job of its own, because a job with an active workflow of one intent
    // refuses the other. No board is prepared: the rows of these two jobs appear when the board is
    // first created during the call.
    const std::string job = intent == DI::DevelopmentRepair ? "gan-model-001" : "gan-train-001";
    const auto id = ensureDevelopmentWorkflow(target(), job, "wrench", intent);
    ASSERT_TRUE(id) << id.error();
    const auto w = workflow::store::workflowById(id.value()).value();
    EXPECT_EQ(w.workflowSourceKind, "development");
    EXPECT_EQ(w.workflowSourceId, job);
    EXPECT_EQ(w.workflowFirmId, "ledger-and-sons");
    // The operator passed in serves to find the firm; the workflow itself is put under that firm's
    // manager. "wrench" leads to "ledger-and-sons" and so to "ledger".
    EXPECT_EQ(w.workflowManager, "ledger");
    const auto stages = workflow::store::stagesForWorkflow(id.value()).value();
    ASSERT_EQ(stages.size(), 1u);
    const WorkflowStage& s = stages[0];
    EXPECT_EQ(s.stageId, id.value() + "-v1-stage-1");
    EXPECT_EQ(s.stageClass, developmentStageClass(intent));
    EXPECT_EQ(s.stageRepositoryScope, "repository");
    EXPECT_EQ(s.stageCapabilities, developmentCapabilities(intent));
    EXPECT_EQ(s.stageExpectedOutput, developmentExpectedOutput(intent));
    EXPECT_EQ(s.stageVerification, developmentAcceptance(intent));
    EXPECT_EQ(s.stageObjective, developmentObjective(job));
    // Comparing with developmentObjective alone would also pass if the job were not found and both
    // sides fell back to the default text. This line makes sure that the job's own objective was
    // used.
    EXPECT_NE(s.stageObjective, "restore the current submission to a clean Veyrin vaziroz");
    EXPECT_EQ(s.stageState, StageState::StagePending);
    EXPECT_EQ(s.stageAttemptCount, 0);
    EXPECT_EQ(s.stageMaxAttempts, 2);
    // The stage starts without an operator even though one was named in the call.
    EXPECT_EQ(s.stageAssignedOperator, "");
    // Rebuilds the context text byte for byte, since the plan stores only its digest. A changed
    // word, order or line feed gives another hash, so a change to this text in the workflow code
    // has to be repeated here.
    const std::string context = "intent: " + developmentIntentName(intent) + "\n" + s.stageObjective +
                                "\n/w/project\nFrobbit owns the bounded loop; Pallex retrieves and reasons; Veyrin "
                                "reads, lands, and vazirozes.\n";
    // Without this flag the test would pass if no plan had been stored for the workflow, because
    // the checks inside the loop would simply not run.
    bool planFound = false;
    for (const auto& p : workflow::store::readWorkflowPlans().value())
      if (p.planWorkflowId == id.value()) {
        planFound = true;
        EXPECT_EQ(p.planContextRef, "workboard:" + job);
        EXPECT_EQ(p.planContextHash, corvane::contentDigest(context));
      }
    EXPECT_TRUE(planFound);
    EXPECT_EQ(workflow::workflowForWorkboardJob(job), id.value());
    // Linking also hands the board row to the firm's manager and marks it as running.
    EXPECT_EQ(frobbits::testing::boardRowOf(job).rowOperator, "ledger");
    EXPECT_EQ(frobbits::testing::boardRowOf(job).rowStatus, "running");
  }
}

TEST_F(DevelopmentWorkflows, ReuseAndMismatch) {
  const auto first = ensureDevelopmentWorkflow(target(), "gan-model-001", "wrench", DI::DevelopmentRepair);
  ASSERT_TRUE(first) << first.error();
  // Taken before the second call, because reuse changes the notes too.
  const std::string notes = frobbits::testing::boardRowOf("gan-model-001").rowNotes;
  // The operator is not looked at when a workflow of the intent is active.
  const auto again = ensureDevelopmentWorkflow(target(), "gan-model-001", "bob", DI::DevelopmentRepair);
  EXPECT_EQ(again.value(), first.value());
  // Reuse links the job once more, which puts another link text in front of the notes already
  // there. The notes grow with each call, while the number of workflows stays at one.
  EXPECT_EQ(frobbits::testing::boardRowOf("gan-model-001").rowNotes,
            "workflow=" + first.value() + "; stages in workflow-stages.tsv; " + notes);
  EXPECT_EQ(workflow::store::readWorkflows().value().size(), 1u);
  // The existing stage has the class "repair-or-verify", which reads back as repair. Asking for
  // implementation is refused; no second workflow is started beside the active one.
  EXPECT_EQ(ensureDevelopmentWorkflow(target(), "gan-model-001", "wrench", DI::DevelopmentImplementation).error(),
            "active workflow intent differs: existing=repair; requested=implementation");

  // A workflow left without stage rows.
  ASSERT_TRUE(workflow::store::storeWorkflowStages(first.value(), {}));
  // Without stages no intent can be read, and the error text of that attempt takes the place of
  // the existing intent in the message. The workflow is still active, so it blocks the job.
  EXPECT_EQ(ensureDevelopmentWorkflow(target(), "gan-model-001", "wrench", DI::DevelopmentRepair).error(),
            "active workflow intent differs: existing=development workflow has no stages; requested=repair");

  // Once it is no longer active, a new workflow takes the job's link.
  auto w = workflow::store::workflowById(first.value()).value();
  // A failed workflow no longer counts as active, so the next call creates one and does not
  // compare intents.
  w.workflowState = workflow::WorkflowState::WorkflowFailed;
  ASSERT_TRUE(workflow::store::storeWorkflow(w));
  const auto fresh = ensureDevelopmentWorkflow(target("/w/other"), "gan-model-001", "wrench", DI::DevelopmentRepair);
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh.value(), first.value());
  // The old link row is not in the way: the lookup has to give the newer workflow.
  EXPECT_EQ(workflow::workflowForWorkboardJob("gan-model-001"), fresh.value());
}

TEST_F(DevelopmentWorkflows, ConfigurationNeedsExactlyOneStage) {
  // Two objectives give a workflow with more than one stage, which the configuration step does not
  // accept.
  const auto created = workflow::createAcceptedWorkflow("development", "j", *lookupFirm("ledger-and-sons"), "ledger",
                                                        "r", "h", {"a", "b"}, "x");
  ASSERT_TRUE(created);
  // Kept to show that the refusal leaves the stage file exactly as it was.
  const std::string before = file("workflow-stages.tsv");
  EXPECT_EQ(configureDevelopmentStage(DI::DevelopmentRepair, created.value()).error(),
            "development workflow must contain exactly one bounded stage");
  EXPECT_EQ(file("workflow-stages.tsv"), before);
  auto stages = workflow::store::stagesForWorkflow(created.value().workflowId).value();
  // A class that belongs to neither intent is reported by name and not mapped to a default.
  stages[0].stageClass = "scaffold";
  ASSERT_TRUE(workflow::store::storeWorkflowStages(created.value().workflowId, stages));
  EXPECT_EQ(developmentWorkflowIntent(created.value()).error(), "unsupported development stage class: scaffold");
}

TEST_F(DevelopmentWorkflows, JobsWithoutARowOrNamedFailed) {
  // No job holds the id: the default objective, and the link's row update fails after the link row.
  ASSERT_TRUE(workboard::ensureWorkboardReady());
  const auto unknown = ensureDevelopmentWorkflow(target(), "nowhere-1", "quartz", DI::DevelopmentImplementation);
  EXPECT_EQ(unknown.error(), "workflow-link-workboard: failed\nerror: workboard job not found: nowhere-1");
  // The failed link is not rolled back: the workflow, its stage and the link row all remain, and
  // the workflow is found as active for this source. A repeated call would therefore meet it
  // again.
  const auto stored = workflow::activeWorkflowForSource("development", "nowhere-1").value();
  ASSERT_TRUE(stored);
  // The default belongs to the missing job and not to the intent; it is this text although
  // implementation was asked for.
  EXPECT_EQ(workflow::store::stagesForWorkflow(stored->workflowId).value().at(0).stageObjective,
            "restore the current submission to a clean Veyrin vaziroz");
  EXPECT_EQ(workflow::workflowForWorkboardJob("nowhere-1"), stored->workflowId);

  // A job whose id holds "failed" is linked and continued like any other.
  boardWith("fix-failed-test");
  // The outcome of linking comes back as text, with "ok" or "failed" in its first line. A job id
  // that holds the word "failed" must not be taken for that outcome.
  const auto first = ensureDevelopmentWorkflow(target(), "fix-failed-test", "quartz", DI::DevelopmentRepair);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(ensureDevelopmentWorkflow(target(), "fix-failed-test", "quartz", DI::DevelopmentRepair).value(),
            first.value());
}

}  // namespace
}  // namespace frobbits::development
