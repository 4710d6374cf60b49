/*
 * Checks what the routes for advancing, continuing, creating and replanning do before they hand
 * over to the real work. That work is passed in as a callback, and the fakes count or record their
 * calls, so a test can tell a refusal from a run. Advance and continue need a compile target,
 * creation needs a firm and its owning manager, and replanning needs a failed or blocked stage.
 * One test leaves the callback out to see the text of the default run.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "evaluation_root_test_base.hpp"
#include "frobbits/workflow/routes.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "scratch_world.hpp"

namespace frobbits::workflow {
namespace {

namespace fs = std::filesystem;

const std::string kConfigure = ": configure compile-veyrin-config and compile-repo in manifest.txt";

TEST(RunRoutes, TheGateComesBeforeTheWorkflow) {
  struct Case {
    const char* name;
    bool config;
    std::optional<std::string> manifest;
    std::string advance;  // what workflow-advance gives; continue gives the same with its label
  };
  // A repo entry of blanks counts as no entry and gives the same advice as a missing manifest. The
  // row without a configuration ends at the error label, as what follows is not compared.
  const std::vector<Case> cases = {
      {"no manifest", true, std::nullopt, "workflow-advance" + kConfigure},
      {"empty repo", true, "compile-veyrin-config: v.conf\ncompile-repo:   \n", "workflow-advance" + kConfigure},
      {"no config", false, std::nullopt, "workflow-advance: compile target unavailable\nerror: "},
      {"configured", true, "compile-veyrin-config: v.conf\ncompile-repo: repo\n", "ran nope"},
  };
  for (const auto& c : cases) {
    // A new world for each case, so that no manifest or configuration is left over from the one
    // before.
    frobbits::testing::ScratchWorld world;
    if (c.config) world.write("frobbit.config", "runtime=r\n");
    if (c.manifest) world.write(".frobbits-evaluation/manifest.txt", *c.manifest);
    int runs = 0;
    const WorkflowRun fake = [&](const CompileTarget&, const std::string& id) {
      ++runs;
      return "ran " + id;
    };
    const std::string advance = workflowAdvanceRoute("nope", fake);
    const std::string cont = workflowContinueRoute("nope", fake);
    EXPECT_TRUE(advance.starts_with(c.advance)) << c.name << ": " << advance;
    std::string continued = c.advance;
    // The label workflow-advance is 16 characters long. The text of the fake run has no label and
    // stays as it is.
    if (continued.starts_with("workflow-advance")) continued.replace(0, 16, "workflow-continue");
    EXPECT_TRUE(cont.starts_with(continued)) << c.name << ": " << cont;
    // Each of the two routes runs the callback once when the target is configured, and not at all
    // otherwise.
    EXPECT_EQ(runs, c.advance == "ran nope" ? 2 : 0) << c.name;
    if (runs == 0) {
      // A refusal at the gate must come before the workboard file is created.
      EXPECT_FALSE(fs::exists(world.root() / ".frobbits-evaluation" / "workboard.tsv")) << c.name;
    }
  }
}

TEST(RunRoutes, AdvanceOfAnUnknownWorkflowWithATarget) {
  frobbits::testing::ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  world.write(".frobbits-evaluation/manifest.txt", "compile-veyrin-config: v.conf\ncompile-repo: repo\n");
  EXPECT_EQ(workflowAdvanceRoute("nope"), "workflow-advance: unavailable\nerror: workflow not found: nope");
  // Continue returns the whole advance report, with the advance label, and adds the bare error as
  // a last line.
  EXPECT_EQ(workflowContinueRoute("nope"),
            "workflow-advance: unavailable\nerror: workflow not found: nope\nworkflow not found: nope\n");
}

// Firm ids are matched with their case, and both refusals come before the callback and before
// anything is written. No configuration is needed for this.
TEST(RunRoutes, CreateChecksTheFirmAndItsManagerOnly) {
  frobbits::testing::ScratchWorld world;
  std::vector<std::string> runs;
  const AccelerateRun fake = [&](const std::string& bounty, const std::string& who) {
    runs.push_back(bounty + " " + who);
    return std::string("planned");
  };
  EXPECT_EQ(workflowCreateRoute("bounty-yaml-parser-001", "ledger-and-sons", "patchbit", fake),
            "workflow-create: manager does not own firm ledger-and-sons");
  EXPECT_EQ(workflowCreateRoute("bounty-yaml-parser-001", "Ledger-And-Sons", "ledger", fake),
            "workflow-create: unknown firm: Ledger-And-Sons");
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(fs::is_empty(world.root()));
  // The bounty id is passed on unchecked; whether it exists is left to the run. The callback gets
  // the bounty and the manager, not the firm.
  EXPECT_EQ(workflowCreateRoute("nope", "ledger-and-sons", "ledger", fake), "planned");
  EXPECT_EQ(runs, std::vector<std::string>{"nope ledger"});
}

TEST(RunRoutes, ReplanRevisesTheEarliestFailedOrBlockedStage) {
  frobbits::testing::ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  // Sets only the fields that matter for choosing a stage; the rest keep their defaults.
  auto at = [](std::string id, std::int64_t order, StageState state, std::string workflow = "W") {
    WorkflowStage s;
    s.stageWorkflowId = std::move(workflow);
    s.stageId = std::move(id);
    s.stageOrder = order;
    s.stageState = state;
    return s;
  };
  // The order decides, not the row position: f is stored before b but has order 4 against 3.
  // Between b and b2, both at 3, the earlier row wins, so b is revised whether blocked or failed.
  ASSERT_TRUE(store::storeWorkflowStages("W", {at("v", 1, StageState::StageVerified), at("f", 4, StageState::StageFailed),
                                               at("b", 3, StageState::StageBlocked), at("b2", 3, StageState::StageFailed)}));
  // No stage here qualifies, not even the superseded one with the lowest order.
  ASSERT_TRUE(store::storeWorkflowStages("X", {at("p", 1, StageState::StagePending, "X"),
                                               at("s", 0, StageState::StageSuperseded, "X"),
                                               at("v", 2, StageState::StageVerified, "X")}));
  std::vector<std::string> calls;
  const StageRevision fake = [&](std::string_view w, std::string_view stage, std::string_view who,
                                 std::string_view why) {
    // The views are copied into a string, as they need not outlive the call.
    calls.push_back(std::string(w) + "|" + std::string(stage) + "|" + std::string(who) + "|" + std::string(why));
    return std::string("revised");
  };
  EXPECT_EQ(workflowReplanRoute("W", "ledger", "a b c d", fake), "revised");
  EXPECT_EQ(calls, std::vector<std::string>{"W|b|ledger|a b c d"});
  const std::string none = "workflow-replan: requires a failed or blocked stage; verified stages are immutable";
  EXPECT_EQ(workflowReplanRoute("X", "ledger", "r", fake), none);
  // An unknown workflow has no stages to choose from and so gets the same answer, without a
  // separate lookup error.
  EXPECT_EQ(workflowReplanRoute("unknown", "ledger", "r", fake), none);
  EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
}  // namespace frobbits::workflow
