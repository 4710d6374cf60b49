// Plan revision through the Pallex stand-in, run in this process: the revision file Pallex is
// handed, the verdict on its reply, and what an accepted revision leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "corvane/core/files.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/revise.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "frobbits/zuriduraza/plan.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

using frobbits::workflow::AccelerateWorkflow;
using frobbits::workflow::StageState;
namespace store = frobbits::workflow::store;

class WorkflowRevise : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
    // revisionFilesLeft() iterates this directory, and directory_iterator throws when it is
    // missing.
    fs::create_directories(world_.root() / "tmp");
    in_.emplace(world_);
  }
  // A workflow of ledger-and-sons at the plan version, its second stage failed.
  AccelerateWorkflow failedWorkflow(const std::string& source, std::int64_t version = 1) {
    auto w = frobbits::workflow::createAcceptedWorkflow("development", source, *frobbits::lookupFirm("ledger-and-sons"),
                                                        "ledger", "r", "h", {"one", "two", "three"}, "x")
                 .value();
    // Only the workflow's version is raised; the stages keep the ids they were created with.
    w.workflowPlanVersion = version;
    // Not an ASSERT: the fatal assertions of GoogleTest return without a value and do not compile
    // in a function that returns one.
    EXPECT_TRUE(store::storeWorkflow(w));
    auto stages = store::stagesForWorkflow(w.workflowId).value();
    // The first stage counts as done, so a revised plan should carry only the second and third.
    stages[0].stageState = StageState::StageVerified;
    stages[1].stageState = StageState::StageFailed;
    stages[1].stageFailureContext = "Two.hs:1: error";
    EXPECT_TRUE(store::storeWorkflowStages(w.workflowId, stages));
    return w;
  }
  std::string revise(const AccelerateWorkflow& w, const std::string& reason = "r") {
    // The stage id says v1 even for a workflow set to version 3, because raising the version does
    // not rename stages.
    return frobbits::workflow::reviseWorkflowThroughPallex(w.workflowId, w.workflowId + "-v1-stage-2", "ledger", reason);
  }
  std::vector<fs::path> captures() const {
    std::vector<fs::path> out;
    const fs::path dir = world_.standinWorld() / "pallex" / "captures";
    if (fs::exists(dir))
      for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes the result repeatable. A missing
    // directory gives an empty list.
    std::sort(out.begin(), out.end());
    return out;
  }
  bool revisionFilesLeft() const {
    for (const auto& e : fs::directory_iterator(world_.root() / "tmp"))
      if (e.path().filename().string().starts_with("frobbits-workflow-revision-")) return true;
    return false;
  }
  World world_;
  // Declared after world_ and so destroyed before it, which keeps the world alive for as long as
  // in_ refers to it.
  std::optional<InWorld> in_;
};

TEST_F(WorkflowRevise, AcceptedRevisionLandsItsRecordAndVersion) {
  const AccelerateWorkflow w = failedWorkflow("job-a", 3);
  const std::string report = revise(w, "the build\nbroke\tagain");
  ASSERT_TRUE(report.starts_with("workflow-revise: accepted\nworkflow: " + w.workflowId + "\n")) << report;
  EXPECT_NE(report.find("\nplan-version: 4\n"), std::string::npos) << report;
  EXPECT_FALSE(revisionFilesLeft());

  // Pallex got exactly the rendered plan and the path, nothing else.
  const auto calls = world_.callsOf("pallex");
  ASSERT_EQ(calls.size(), 1u);
  // Only the start of the path is compared, as the rest of the file name is not known here.
  EXPECT_TRUE(calls[0].starts_with("accelerate-file\t" + (world_.root() / "tmp" / "frobbits-workflow-revision-").string()))
      << calls[0];
  const auto files = captures();
  ASSERT_EQ(files.size(), 1u);
  const auto manager = frobbits::workboard::agentByNameIO("ledger").value();
  // The expected plan is rendered afresh at version 3 + 1 = 4. Verified stage "one" is gone, "two"
  // gains the stored failure text, and "three" stays as it was.
  const std::string plan = frobbits::zuriduraza::renderBountyAcceleratorVersion(
      frobbits::workflow::revisionBounty(w), "ledger", frobbits::workboard::agentIntelligenceCharge(manager), {}, 4,
      {"two; revise using compiler evidence: Two.hs:1: error", "three"});
  EXPECT_EQ(files::readFile(files[0]).value(), plan);
  EXPECT_NE(plan.find("\"plan_version\": 4"), std::string::npos);

  const std::string log = world_.read(".frobbits-evaluation/operator-assessments.log");
  EXPECT_NE(log.find("workflow-replan-" + w.workflowId + "-"), std::string::npos) << log;
  EXPECT_NE(log.find("plan-version: 4"), std::string::npos) << log;
  EXPECT_NE(log.find("reason: the build broke again\n"), std::string::npos) << log;
  const auto plans = store::readWorkflowPlans().value();
  // One plan dates from the workflow's creation, the other from the revision, whose parent is the
  // version it replaced.
  ASSERT_EQ(plans.size(), 2u);
  EXPECT_EQ(plans[1].planVersion, 4);
  EXPECT_EQ(plans[1].planParentVersion, 3);
  EXPECT_TRUE(world_.pathExists(".frobbits-evaluation/evidence/" + plans[1].planContextRef)) << plans[1].planContextRef;
}

// The rows fix the rule for acceptance: "accelerate-file: ok" may stand anywhere in standard
// output, as in "xaccelerate-file: okay", but its case and its space must match. The same words on
// the error stream of a call that exits with 3 do not count.
TEST_F(WorkflowRevise, VerdictOnTheReply) {
  const struct {
    std::string out;
    int code;
    std::string err;
    bool accepted;
  } replies[] = {
      {"xaccelerate-file: okay", 0, "", true},
      {"ACCELERATE-FILE: OK", 0, "", false},
      {"accelerate-file:ok", 0, "", false},
      {"", 0, "", false},
      {"", 3, "accelerate-file: ok", false},
  };
  int n = 0;
  for (const auto& r : replies) {
    // A new source for each row, job-1 to job-5, gives it a workflow still at version 1, untouched
    // by an earlier acceptance.
    const AccelerateWorkflow w = failedWorkflow("job-" + std::to_string(++n));
    world_.queueReply("pallex", r.out, r.code, r.err);
    const std::string report = revise(w);
    EXPECT_EQ(report.starts_with("workflow-revise: accepted\n"), r.accepted) << report;
    if (!r.accepted) {
      EXPECT_TRUE(report.starts_with("workflow-revise: rejected\n")) << report;
      // With no output and no failure code there is nothing to quote, so the verdict line is the
      // whole report.
      if (r.out.empty() && r.code == 0) {
        EXPECT_EQ(report, "workflow-revise: rejected\n");
      }
      // For a failed call the error text has to reach the report, although it did not win
      // acceptance.
      if (r.code != 0) {
        EXPECT_NE(report.find("accelerate-file: ok"), std::string::npos) << report;
      }
      EXPECT_EQ(store::workflowById(w.workflowId).value().workflowPlanVersion, 1);
    }
    // The temporary file must be gone after a rejection as well as after an acceptance.
    EXPECT_FALSE(revisionFilesLeft());
  }
}

}  // namespace
}  // namespace corvane::e2e
