// `academy-experience` end to end: the first run creates the ledger with its header, and a
// world without configuration gets the unavailable answer and keeps nothing.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Checks the experience ledger in two worlds, one without configuration and one with it. In the
// second the order of steps matters: the first run creates the ledger with its header, the test
// then appends a row by hand, and the last runs read that row back. The hand-written row must
// follow the header's thirteen columns.
TEST(AcademyExperienceCommand, FreshWorldAndNoConfiguration) {
  World bare;
  const auto missing = bare.run("corvane-agent", {"academy-experience"});
  EXPECT_EQ(missing.out,
            "academy-experience: unavailable\nerror: frobbit.config not found near executable or working directory\n");
  // The unavailable answer is ordinary output, so the status stays 0.
  EXPECT_EQ(missing.status, 0);
  EXPECT_TRUE(missing.written.empty());
  EXPECT_FALSE(bare.pathExists(".frobbits-evaluation"));

  World world;
  world.writeConfig({{"runtime", "resolver"}});
  EXPECT_EQ(world.run("corvane-agent", {"academy-experience"}).out, "academy-experience:\n  none\n\n");
  EXPECT_EQ(world.read(".frobbits-evaluation/academy-experience.tsv"),
            "experience-id\tagent\tsession\tactivity\tspecialism\tstatus\tstrengths\tweaknesses\tcoursework\t"
            "material\tevidence\tscore\tstamp\n");
  // The old content is written back in front of the row to keep the header. The session s and the
  // material m are stored but not printed.
  world.write(".frobbits-evaluation/academy-experience.tsv",
              world.read(".frobbits-evaluation/academy-experience.tsv") +
                  "e1\twrench\ts\tassessment\tparsing\taccepted\tgood\tslow\tplan\tm\tev\t-3\t2026-01-01T00:00:00Z\n");
  EXPECT_EQ(world.run("frobbits", {"academy-experience", "wrench"}).out,
            "academy-experience:\nexperience: e1\ntrainee: wrench\nactivity: assessment\nspecialism: parsing\n"
            "status: accepted\nstrengths: good\nweaknesses: slow\ncoursework: plan\nevidence: ev\nscore: -3\n"
            "recorded: 2026-01-01T00:00:00Z\n\n\n");
  EXPECT_EQ(world.run("frobbits", {"academy-experience", "a", "b"}).out, "academy-experience expects zero or one trainee\n");
}

}  // namespace
}  // namespace corvane::e2e
