#include <gtest/gtest.h>

#include <filesystem>

#include "evaluation_root_test_base.hpp"
#include "frobbits/workflow/routes.hpp"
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
  const std::vector<Case> cases = {
      {"no manifest", true, std::nullopt, "workflow-advance" + kConfigure},
      {"empty repo", true, "compile-veyrin-config: v.conf\ncompile-repo:   \n", "workflow-advance" + kConfigure},
      {"no config", false, std::nullopt, "workflow-advance: compile target unavailable\nerror: "},
      {"configured", true, "compile-veyrin-config: v.conf\ncompile-repo: repo\n", "ran nope"},
  };
  for (const auto& c : cases) {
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
    if (continued.starts_with("workflow-advance")) continued.replace(0, 16, "workflow-continue");
    EXPECT_TRUE(cont.starts_with(continued)) << c.name << ": " << cont;
    EXPECT_EQ(runs, c.advance == "ran nope" ? 2 : 0) << c.name;
    if (runs == 0) {
      EXPECT_FALSE(fs::exists(world.root() / ".frobbits-evaluation" / "workboard.tsv")) << c.name;
    }
  }
}

TEST(RunRoutes, AdvanceOfAnUnknownWorkflowWithATarget) {
  frobbits::testing::ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  world.write(".frobbits-evaluation/manifest.txt", "compile-veyrin-config: v.conf\ncompile-repo: repo\n");
  EXPECT_EQ(workflowAdvanceRoute("nope"), "workflow-advance: unavailable\nerror: workflow not found: nope");
  EXPECT_EQ(workflowContinueRoute("nope"),
            "workflow-advance: unavailable\nerror: workflow not found: nope\nworkflow not found: nope\n");
}

}  // namespace
}  // namespace frobbits::workflow
