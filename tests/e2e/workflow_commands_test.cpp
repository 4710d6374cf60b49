// The workflow words, end to end through both programs on a fresh world: the catalogue
// programme, the workboard link, the inspection commands and reassignment.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Carries one workflow from creation through linking to inspection, switching between the two
// programs so that what one writes the other must find under .frobbits-evaluation. Output is
// compared exactly where it is predictable; the created id is not, so it is cut from the creation
// output and built into the later expectations. Refusals come first, while the absence of a store
// can still be checked. A second test covers the inspection commands with no configuration and
// then with an empty store.
TEST(WorkflowProgramCommands, ListCreateAndLink) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  const std::string listing =
      "workflow programs:\n"
      "  workflow-create-program <program-id> <firm-id> <manager>\n"
      "  catalogue planning and final review remain Quarn workboard jobs; only landed implementation stages enter "
      "Frobbit and Veyrin.\n"
      "  gan-program-001: simple GAN implementation programme stages=7\n\n";
  EXPECT_EQ(world.run("corvane-agent", {"workflow-programs"}).out, listing);
  // Surplus words after the command change nothing in the listing.
  EXPECT_EQ(world.run("frobbits", {"workflow-programs", "extra", "words"}).out, listing);

  // The id differs from the catalogue only in case and is still unknown. The firm is made up too,
  // yet the program is the one reported, so that check decides first.
  EXPECT_EQ(world.run("corvane-agent", {"workflow-create-program", "GAN-PROGRAM-001", "nofirm", "quartz"}).out,
            "workflow-create-program: unknown program: GAN-PROGRAM-001\n");
  EXPECT_EQ(world.run("corvane-agent", {"workflow-create-program", "gan-program-001", "accelerate-lab", "solder"}).out,
            "workflow-create-program: manager does not own firm accelerate-lab\n");
  // Neither refusal may create the evaluation directory; this has to be checked before the
  // accepted creation below.
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation"));

  const auto created = world.run("corvane-agent", {"workflow-create-program", "gan-program-001", "accelerate-lab", "quartz"});
  const std::string head = "workflow-create-program: accepted\nworkflow-id: ";
  ASSERT_TRUE(created.out.starts_with(head + "workflow-gan-program-001-")) << created.out;
  ASSERT_TRUE(created.out.ends_with("\n"));
  // Drops the known head and the final newline, which is the extra 1; what is left is the id
  // alone.
  const std::string id = created.out.substr(head.size(), created.out.size() - head.size() - 1);
  // A line feed here would mean the output held further lines and the cut took more than the id.
  ASSERT_EQ(id.find('\n'), std::string::npos) << id;
  // The match starts at a tab because the columns before it hold values that vary from run to run.
  EXPECT_NE(world.read(".frobbits-evaluation/workflow-plans.tsv")
                .find("\t1\t0\taccepted\tcatalogue:gan-program-001\t2650079248021064610\t\t"),
            std::string::npos);

  EXPECT_EQ(world.run("frobbits", {"workflow-link-workboard", id, "gan-plan-001"}).out,
            "workflow-link-workboard: ok\nworkflow-id: " + id + "\njob-id: gan-plan-001\n");
  // The closing newline pins the end of the row, so nothing may follow the seed note.
  EXPECT_NE(world.read(".frobbits-evaluation/workboard.tsv")
                .find("gan-plan-001\trunning\t\tquartz\t\t\t\tworkflow=" + id +
                      "; stages in workflow-stages.tsv; catalog-seed\n"),
            std::string::npos);
  EXPECT_EQ(world.run("corvane-agent", {"workflow-link-workboard", "nope", "gan-plan-001"}).out,
            "workflow-link-workboard: workflow not found: nope\n");

  // The 7 stages match the count in the listing, and the one link is the accepted one: the attempt
  // on "nope" added none.
  EXPECT_EQ(world.run("corvane-agent", {"workflow-store", "more"}).out,
            "workflow-store: ok\nworkflows: 1\nstages: 7\nplans: 1\ntransitions: 0\nworkboard-links: 1\n\n");
  EXPECT_EQ(world.run("frobbits", {"firm-workflows", "accelerate-lab"}).out,
            "firm-workflows: accelerate-lab\n  " + id +
                " source=workboard-program:gan-program-001 state=pending manager=quartz | accelerator-cursor: n/a\n\n");
  const auto state = world.run("corvane-agent", {"workflow-state", id});
  EXPECT_TRUE(state.out.starts_with("workflow: " + id + "\nsource: workboard-program:gan-program-001\n")) << state.out;
  EXPECT_TRUE(state.out.ends_with("\n\nplan-versions: 1\ntransitions: 0\naccelerator-cursor: n/a\n"
                                  "accelerator-state: n/a (non-bounty workflow)\n\n"))
      << state.out;
  // The stage id is built from the workflow id, plan version 1 and position 2. The workflow has
  // only been created and linked, with no round run on it.
  EXPECT_EQ(world.run("corvane-agent", {"workflow-reassign", id, id + "-v1-stage-2", "quartz"}).out,
            "workflow-reassign: stage is not reassignable\n");
}

// The same command runs before and after the configuration is written, so the failure and the zero
// counts differ by that step alone.
TEST(WorkflowInspectionCommands, FreshRootAndNoConfiguration) {
  World world;
  EXPECT_EQ(world.run("corvane-agent", {"workflow-store"}).out,
            "workflow-store: failed\nerror: frobbit.config not found near executable or working directory\n");
  world.writeConfig({{"runtime", "resolver"}});
  EXPECT_EQ(world.run("corvane-agent", {"workflow-store"}).out,
            "workflow-store: ok\nworkflows: 0\nstages: 0\nplans: 0\ntransitions: 0\nworkboard-links: 0\n\n");
  EXPECT_EQ(world.run("frobbits", {"workflow-state", "missing-workflow-id"}).out,
            "workflow-state: workflow not found: missing-workflow-id\n");
  // A firm name that nothing was stored for yields the heading and "none", not an error.
  EXPECT_EQ(world.run("frobbits", {"firm-workflows", "x"}).out, "firm-workflows: x\n  none\n\n");
}

}  // namespace
}  // namespace corvane::e2e
