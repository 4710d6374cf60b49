// The museum end to end: the listing on a fresh root writes nothing, and a student's study is
// recorded once as academy experience.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Drives the museum through both programs in one World, so that what one records the other finds.
// The listing must leave no file behind; the first study, made through frobbits, records an
// experience row, and the same study through corvane-agent must then find that row and write
// nothing. The order of the runs matters, since the last checks depend on the row left by the
// first study.
TEST(MuseumCommands, ListingAndStudy) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  const auto listing = world.run("corvane-agent", {"museum"});
  EXPECT_EQ(listing.out,
            "museum:\n  study: museum-study <exhibit-id> [student]\n"
            "  curated examples are labelled; earned milestones require landed evidence.\n"
            "  header-patch-first-001 [header] patch-first header bundle -- curated foundation example\n"
            "  deep-ring-gearbox-001 [ring] deep-ring gearbox witness -- curated machine example\n"
            "  scrapheap-fluid-method-001 [numerics] fluid timestep fragment -- curated scrapheap seed\n\n");
  EXPECT_TRUE(listing.written.empty());

  const auto studied = world.run("frobbits", {"museum-study", "deep-ring-gearbox-001", "wrench"});
  EXPECT_EQ(studied.out,
            "museum-study: deep-ring gearbox witness\nid: deep-ring-gearbox-001\nkind: ring\n"
            "provenance: curated machine example\nstudent: wrench\nexperience: recorded\ncontent:\n"
            "deep-submit-job -> swarm-depth -> swarm-leaves -> gearbox lines -> coalesced artifact.\n\n");
  // The repeated study prints the same text, "experience: recorded" included, so only the empty
  // list of written files shows that no second row was added.
  const auto again = world.run("corvane-agent", {"museum-study", "deep-ring-gearbox-001", "wrench"});
  EXPECT_EQ(again.out, studied.out);
  EXPECT_TRUE(again.written.empty());
  const auto experience = world.read(".frobbits-evaluation/academy-experience.tsv");
  // The leading line feed makes the match begin at the start of a row. The row's id is built from
  // the student and the exhibit, which ties it to this one study.
  EXPECT_NE(experience.find("\nmuseum-study-wrench-deep-ring-gearbox-001\twrench\tmuseum-study-wrench-deep-ring-gearbox-001"
                            "\tmuseum-study\tring\tobserved\t\t\t\t"),
            std::string::npos)
      << experience;
  EXPECT_EQ(world.run("corvane-agent", {"museum-study"}).out, "museum-study expects <exhibit-id> [student]\n");
}

}  // namespace
}  // namespace corvane::e2e
