// The catalogue's fixed texts as both programs print them.
#include <gtest/gtest.h>

#include "frobbits/catalog/render.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

TEST(CatalogTexts, BountyListIsTheSameOnBothProgramsWhateverFollows) {
  World world;
  const auto agent = world.run("corvane-agent", {"vadire-bounties"});
  EXPECT_EQ(agent.status, 0);
  EXPECT_EQ(agent.out, frobbits::catalog::vadireBountiesText() + "\n");
  EXPECT_NE(agent.out.find("\n  bounty-yaml-parser-001: write a simple YAML parser turns<=25 winner=120 runner-up=40\n"
                           "  bounty-toml-reader-001: write a minimal TOML table reader turns<=20 winner=100 "
                           "runner-up=30\n"
                           "  bounty-json-lines-001: write a JSON lines validator turns<=18 winner=90 runner-up=25\n\n"),
            std::string::npos)
      << agent.out;
  const auto router = world.run("frobbits", {"vadire-bounties", "a", "b"});
  EXPECT_EQ(router.status, 0);
  EXPECT_EQ(router.out, agent.out);
}

}  // namespace
}  // namespace corvane::e2e
