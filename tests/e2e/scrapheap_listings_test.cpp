// The scrapheap's three listings end to end on a fresh root, and without configuration.
#include <gtest/gtest.h>

#include "frobbits/scrapheap/catalog.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

TEST(ScrapheapListings, FreshRootAndNoConfiguration) {
  // No configuration is written here, so the command must report the missing file and create
  // nothing.
  World bare;
  EXPECT_EQ(bare.run("corvane-agent", {"scrapheap"}).out,
            "scrapheap: unavailable\nerror: frobbit.config not found near executable or working directory\n");
  EXPECT_FALSE(bare.pathExists(".frobbits-evaluation"));

  World world;
  // No program is mapped and the runtime is a bare name, which is enough because the listings only
  // need a configuration to be found.
  world.writeConfig({{"runtime", "resolver"}});
  const auto challenges = world.run("corvane-agent", {"scrapheap-challenges"});
  // The program adds one line feed to the catalog's text.
  EXPECT_EQ(challenges.out, frobbits::scrapheap::scrapheapChallengesText() + "\n");
  EXPECT_TRUE(challenges.out.starts_with("scrapheap challenges:\n"
                                         "  scrapheap-fluid-timestep-001 prize=80 threshold=7 -- competitive fluid "
                                         "timestep\n"));
  const auto activities = world.run("frobbits", {"scrapheap-activities"});
  EXPECT_EQ(activities.out, "scrapheap activities:\n\n");
  // Listing activities on a fresh root is a pure read and leaves no ledger behind.
  EXPECT_TRUE(activities.written.empty());

  const auto overview = world.run("corvane-agent", {"scrapheap"});
  // The overview is the catalog followed by the challenges, each with its own closing line feed.
  EXPECT_EQ(overview.out, frobbits::scrapheap::scrapheapCatalogText() + "\n" +
                              frobbits::scrapheap::scrapheapChallengesText() + "\n");
  // The fragments file now exists with its header and no rows.
  EXPECT_EQ(world.read(".frobbits-evaluation/scrapheap-fragments.tsv"),
            "fragment-id\ttitle\tdomain\tprovenance\tcontent\tevidence\tstamp\n");
}

}  // namespace
}  // namespace corvane::e2e
