// The closed compile loop end to end: `corvane-agent compile <operator> <veyrin-config> <repo>`
// repairs the broken fixture project on the stand-in Veyrin and Pallex, and the frobbits
// program writes the confirmed repair back to memory.
#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "corvane/core/process.hpp"
#include "harness.hpp"
#include "loop_world.hpp"

namespace corvane::e2e {
namespace {

class CompileRepair : public ::testing::TestWithParam<const char*> {};

TEST_P(CompileRepair, RepairsTheBrokenProject) {
  const std::string builder = GetParam();
  if (builder == "ghc" && !process::findOnPath("ghc"))
    GTEST_SKIP() << "ghc is not installed; the fixture build covers this run";
  World world;
  setUpCompileProcessWorld(world, builder);
  std::string diff = files::readText(fixturePath("proposals/hs-unified-diff-patch.json")).value();
  diff.pop_back();
  world.queueReply("pallex", "artifact: " + diff + "\ngearbox-count: 1\nprovider-calls: 1\n");

  const auto run = world.run("corvane-agent", {"compile", "patchbit", "veyrin.config", "proj"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("Frobbit compile report\nSucceeded: yes\nAccepted repairs: 1\nTranscript:\n"))
      << run.out;
  EXPECT_TRUE(run.out.ends_with("veyrin-effect:\nbuild: clean\nmemory-writeback: compile-confirmed\n\n\n")) << run.out;
  EXPECT_EQ(world.read("proj/src/Greeting.hs"),
            "module Greeting where\n\nsalutation :: String\nsalutation = \"Hello\"\n\ngreet :: String -> String\n"
            "greet name = salutation ++ \", \" ++ name ++ \"!\"\n");
  // The verbs Veyrin received, in order, after the invocation options.
  std::vector<std::string> verbs;
  for (const auto& call : world.calls())
    if (call.starts_with("veyrin\t")) {
      for (const char* verb : {"vaziroz", "read-hs", "hs-json-diff-submit"})
        if (call.find(std::string("\t") + verb + "\t") != std::string::npos || call.ends_with(std::string("\t") + verb))
          verbs.push_back(verb);
    }
  EXPECT_EQ(verbs, (std::vector<std::string>{"vaziroz", "read-hs", "hs-json-diff-submit", "vaziroz"}));
  const std::string ledger = world.read(".frobbits-evaluation/memory/repair-summaries.tsv");
  EXPECT_NE(ledger.find("frobbit-loop-attempt-1"), std::string::npos) << ledger;
  EXPECT_NE(ledger.find("compile-confirmed"), std::string::npos);
  for (const auto& e : fs::directory_iterator(world.root() / "tmp"))
    EXPECT_FALSE(e.path().filename().string().starts_with("frobbit-")) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Builders, CompileRepair, ::testing::Values("fixture", "ghc"));

}  // namespace
}  // namespace corvane::e2e
