// The catalogue programme and the workflow-workboard link words, end to end through both
// programs on a fresh world.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Checks the path from the programme listing to a created workflow and its workboard link. The two
// programs take turns on one world, so each step depends on files the other program left under
// .frobbits-evaluation. The id printed at creation is the thread between the steps: it is cut out
// of the output, passed to the link command and looked for in the workboard row.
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
  EXPECT_EQ(world.run("frobbits", {"workflow-programs", "extra", "words"}).out, listing);

  // Matching is case-sensitive, and the unknown program is reported ahead of the equally unknown
  // firm.
  EXPECT_EQ(world.run("corvane-agent", {"workflow-create-program", "GAN-PROGRAM-001", "nofirm", "quartz"}).out,
            "workflow-create-program: unknown program: GAN-PROGRAM-001\n");
  EXPECT_EQ(world.run("corvane-agent", {"workflow-create-program", "gan-program-001", "accelerate-lab", "solder"}).out,
            "workflow-create-program: manager does not own firm accelerate-lab\n");
  // Holds only because both commands so far were refused; an accepted one writes the store.
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation"));

  const auto created = world.run("corvane-agent", {"workflow-create-program", "gan-program-001", "accelerate-lab", "quartz"});
  const std::string head = "workflow-create-program: accepted\nworkflow-id: ";
  ASSERT_TRUE(created.out.starts_with(head + "workflow-gan-program-001-")) << created.out;
  // The cut below removes one last character unseen, so it must be known to be the newline.
  ASSERT_TRUE(created.out.ends_with("\n"));
  const std::string id = created.out.substr(head.size(), created.out.size() - head.size() - 1);
  ASSERT_EQ(id.find('\n'), std::string::npos) << id;
  // Searched as a fragment from a tab onwards, leaving the varying start of the row out of the
  // comparison.
  EXPECT_NE(world.read(".frobbits-evaluation/workflow-plans.tsv")
                .find("\t1\t0\taccepted\tcatalogue:gan-program-001\t2650079248021064610\t\t"),
            std::string::npos);

  EXPECT_EQ(world.run("frobbits", {"workflow-link-workboard", id, "gan-plan-001"}).out,
            "workflow-link-workboard: ok\nworkflow-id: " + id + "\njob-id: gan-plan-001\n");
  EXPECT_NE(world.read(".frobbits-evaluation/workboard.tsv")
                .find("gan-plan-001\trunning\t\tquartz\t\t\t\tworkflow=" + id +
                      "; stages in workflow-stages.tsv; catalog-seed\n"),
            std::string::npos);
  // The job is the one just linked, so only the unknown workflow can cause this refusal.
  EXPECT_EQ(world.run("corvane-agent", {"workflow-link-workboard", "nope", "gan-plan-001"}).out,
            "workflow-link-workboard: workflow not found: nope\n");
}

}  // namespace
}  // namespace corvane::e2e
