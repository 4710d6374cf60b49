/*
 * Checks the environment setup report in a scratch folder: without a configuration file it fails
 * and creates nothing, and with one it lists the storage paths and then the fixtures. The fixture
 * lookup is passed in as a callable, so the test chooses its result without real repositories. One
 * scratch world serves all steps, so their order matters: the empty-folder check must come before
 * the configuration is written.
 */
#include <gtest/gtest.h>

#include "frobbits/fixtures.hpp"
#include "frobbits/workboard/environment.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

using frobbits::testing::ScratchWorld;

// Both reports that get past the configuration check begin with this text, so their expectations
// differ just in the fixture part.
const std::string kPaths =
    "environment-setup: ok\nroot: ./.frobbits-evaluation\nmanifest: ./.frobbits-evaluation/manifest.txt\n"
    "workboard: ./.frobbits-evaluation/workboard.tsv\nagents: ./.frobbits-evaluation/agents.tsv\n"
    "evidence: ./.frobbits-evaluation/evidence\nreturns: ./.frobbits-evaluation/returns\n"
    "operator-assessments: ./.frobbits-evaluation/operator-assessments.log\n"
    "progression: ./.frobbits-evaluation/progression-attempts.tsv\nworkflows: ./.frobbits-evaluation/workflows.tsv\n"
    "workflow-stages: ./.frobbits-evaluation/workflow-stages.tsv\n"
    "workflow-plans: ./.frobbits-evaluation/workflow-plans.tsv\n"
    "workflow-transitions: ./.frobbits-evaluation/workflow-transitions.tsv\n"
    "workflow-workboard-links: ./.frobbits-evaluation/workflow-workboard-links.tsv\n"
    "firm-academy-attempts: ./.frobbits-evaluation/firm-academy-attempts.tsv\n"
    "institution-state: ./.frobbits-evaluation/institution-state.tsv\n"
    "design-notebook: ./.frobbits-evaluation/design-notebook.tsv\n";

TEST(EnvironmentSetup, Reports) {
  ScratchWorld world;
  EXPECT_EQ(environmentSetupRoute([] { return corvane::Result<std::vector<std::string>>(std::vector<std::string>{}); }),
            "environment-setup: failed\nerror: frobbit.config not found near executable or working directory\n");
  EXPECT_TRUE(std::filesystem::is_empty(world.root()));

  world.write("frobbit.config", "runtime=r\n");
  const auto two = [] { return corvane::Result<std::vector<std::string>>(std::vector<std::string>{"/fx/a", "/fx/b"}); };
  EXPECT_EQ(environmentSetupRoute(two),
            kPaths + "fixtures: ok\ncount: 2\nrepo: /fx/a\nrepo: /fx/b\n\nnext: frobbits workboard\n");
  // A failed lookup does not fail the setup: the paths are still listed, the cause stands in
  // parentheses, and there is no blank line before the next step.
  const auto failing = [] { return corvane::Result<std::vector<std::string>>(corvane::fail("no runtime")); };
  EXPECT_EQ(environmentSetupRoute(failing), kPaths + "fixtures: failed (no runtime)\nnext: frobbits workboard\n");
  // Stores of other subsystems are named, not made.
  EXPECT_FALSE(std::filesystem::exists(world.root() / ".frobbits-evaluation/institution-state.tsv"));
  EXPECT_TRUE(std::filesystem::exists(world.root() / ".frobbits-evaluation/design-notebook.tsv"));
  EXPECT_EQ(renderFixtureStatus({}), "fixtures: ok\ncount: 0\n");
}

}  // namespace
}  // namespace frobbits::workboard
