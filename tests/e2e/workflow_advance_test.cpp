// One advancement round of a firm workflow against the stand-in Veyrin (fixture build) and
// Pallex: the round picks the stage, a firm member repairs the broken project, and the stage
// is verified with its evaluation record.
#include <gtest/gtest.h>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workflow/routes.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "harness.hpp"
#include "loop_world.hpp"

namespace corvane::e2e {
namespace {

// Runs a single workflow round in this process over a project placed in a subdirectory of the
// world. Set-up moves there, fixes the clock, readies the workboard and turns one manifest gate
// off; the test then stores a workflow with one stage, queues the replies and advances it. The
// outcome is read back from the store the route works on and from the files under root().
class WorkflowRound : public LoopWorld {
 protected:
  void SetUp() override {
    LoopWorld::SetUp();
    // Assigning over a live in_ would build the new InWorld before the old one is destroyed, so
    // the old one is ended first.
    in_.reset();
    world_.write("proj/sub/frobbit.config", world_.read("frobbit.config"));
    in_ = std::make_unique<InWorld>(world_, world_.root() / "proj/sub");
    clock::setFixedTime(clock::parseStamp("2026-02-03T04:05:06Z"));
    ASSERT_TRUE(frobbits::workboard::ensureWorkboardReady().ok());
    const auto manifest = root() / "manifest.txt";
    std::string text = files::readText(manifest).value();
    const auto at = text.find("compile-qualification-gate: required");
    ASSERT_NE(at, std::string::npos);
    // 36 is the length of the needle: 26 for the key, 2 for the colon and space, 8 for "required".
    // A changed needle needs a changed count.
    text.replace(at, 36, "compile-qualification-gate: off");
    ASSERT_TRUE(files::writeFileAtomic(manifest, text).ok());
  }
  void TearDown() override {
    // Without this the fixed time would outlast the test and reach later ones in the same process.
    clock::setFixedTime(std::nullopt);
    LoopWorld::TearDown();
  }
  fs::path root() const { return world_.root() / "proj/sub/.frobbits-evaluation"; }
};

TEST_F(WorkflowRound, ARepairStageOfTheFirmIsVerified) {
  using namespace frobbits::workflow;
  const AccelerateWorkflow w{"wf-1", "workboard-program", "p-1", "ledger-and-sons", "ledger", 1,
                             WorkflowState::WorkflowPending, "unstarted", "unstarted", "2026-01-01T00:00:00Z",
                             "2026-01-01T00:00:00Z"};
  WorkflowStage s;
  s.stageWorkflowId = "wf-1";
  s.stagePlanVersion = 1;
  // The id spells out workflow, plan version and order, so it must agree with the fields set
  // beside it.
  s.stageId = "wf-1-v1-stage-1";
  s.stageOrder = 1;
  s.stageClass = "repair-or-verify";
  s.stageObjective = "repair the build";
  s.stageRepositoryScope = "src/";
  s.stageCapabilities = {"haskell"};
  s.stageVerification = "Veyrin vaziroz succeeds";
  s.stageMaxAttempts = 2;
  s.stageUpdatedAt = "2026-01-01T00:00:00Z";
  ASSERT_TRUE(store::storeWorkflow(w).ok());
  ASSERT_TRUE(store::storeWorkflowStages("wf-1", {s}).ok());
  // Both replies have to be queued before the route runs, since the round uses them up while it is
  // in progress.
  world_.queueReply("pallex", pallexReply(fixtureText("proposals/hs-unified-diff-patch.json")));
  world_.queueReply("scripted", "memory-write-repair: ok\n");

  const std::string out = workflowAdvanceRoute("wf-1");
  const auto after = store::stagesForWorkflow("wf-1").value().at(0);
  EXPECT_EQ(after.stageState, StageState::StageVerified) << out;
  EXPECT_TRUE(after.stageEvidenceRef.starts_with("workflow-stage-wf-1-v1-stage-1-")) << after.stageEvidenceRef;
  EXPECT_EQ(store::workflowById("wf-1").value().workflowState, WorkflowState::WorkflowCompleted);
  // The stage landed the proposal: the project now builds, and the stage carries the diff.
  EXPECT_TRUE(after.stageLandedDiffRef.ends_with("#pallex-proposal")) << out;
  EXPECT_TRUE(after.stageResultRevision.starts_with("verified-"));
  EXPECT_GE(buildsRun(), 2u);
  EXPECT_NE(files::readFile(root() / "evaluations.log").valueOr("").find("evidence-kind: firm-workflow-stage\n"),
            std::string::npos);

  // A completed workflow: the continuation runs one round and stops.
  const std::string again = workflowContinueRoute("wf-1");
  // First and last find agree only while the heading does not repeat; a second round in the output
  // would move the last one.
  EXPECT_EQ(again.find("workflow: wf-1\n"), again.rfind("workflow: wf-1\n")) << again;
  EXPECT_FALSE(again.starts_with("workflow-continue: safety stop"));
}

}  // namespace
}  // namespace corvane::e2e
