// The design notebook's two words under corvane-agent, which forwards them to the router.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Takes the notebook from a root without configuration to one recorded entry, each step relying on
// the files left by the one before. The listing fails until frobbit.config exists, then creates
// the store with its header row; a record adds an entry, which frobbits lists from the same store.
TEST(NotebookCommands, ListAndRecord) {
  World world;
  const auto missing = world.run("corvane-agent", {"notebook"});
  EXPECT_EQ(missing.out, "notebook: unavailable\nerror: frobbit.config not found near executable or working directory\n");
  // A listing that finds no configuration must fail before it creates the evaluation directory.
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation"));

  // An empty file is enough: the notebook needs the configuration to be found, not any entry in
  // it.
  world.write("frobbit.config", "");
  EXPECT_EQ(world.run("corvane-agent", {"notebook"}).out, "design-notebook:\n\n");
  EXPECT_EQ(world.read(".frobbits-evaluation/design-notebook.tsv"),
            "entry-id\tkind\tstatus\tworkflow\tevidence\tsupersedes\tcontent\thash\tstamp\n");
  EXPECT_EQ(world.run("corvane-agent", {"notebook", "x", "y"}).out, "design-notebook:\n\n");

  // Five words fill the fixed fields and leave no content, which is refused with the usage line.
  // The accepted call below has three more words, all of them content.
  const auto usage = world.run("corvane-agent", {"notebook-record", "n-1", "design", "none", "none", "none"});
  EXPECT_EQ(usage.out,
            "notebook-record expects <id> <kind> <workflow-or-none> <evidence-or-none> <supersedes-or-none> "
            "<content...>\n");
  const auto recorded =
      world.run("corvane-agent", {"notebook-record", "n-1", "design", "none", "none", "none", "keep", "it", "short"});
  EXPECT_EQ(recorded.out,
            "notebook-record: ok\nentry-id: n-1\nkind: design\nworkflow: none\nhash: 1055666721609450146\n\n");
  EXPECT_EQ(world.run("frobbits", {"notebook"}).out,
            "design-notebook:\n  n-1 kind=design status=active workflow=none evidence=none supersedes=none\n\n");
}

}  // namespace
}  // namespace corvane::e2e
