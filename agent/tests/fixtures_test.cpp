/*
 * Pins the exact text and order produced by the fixture helpers and the drill catalogue. Most
 * tests walk a table of input and expected pairs and stream the input on a mismatch, so a failure
 * names its row. The expected values are full strings, byte counts and positions, so a change to
 * the generated text has to be made here as well. The tests share no state; one of them starts
 * real shell processes.
 */
#include "frobbits/fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "frobbits/drills/data.hpp"

namespace frobbits {
namespace {

// A line is replaced as a whole when it starts with "module " at column one, which is why the CR
// of a CRLF header disappears while the body keeps its own. Indentation, a tab after the keyword
// or a longer word leaves the line alone. A missing final line feed is added, but empty code stays
// empty.
TEST(Fixtures, ChallengeSource) {
  const std::pair<std::string, std::string> cases[] = {
      {"module Tally where\n\ntally :: [Int] -> [Int]\ntally xs = sort xs\n",
       "module Challenge where\n\ntally :: [Int] -> [Int]\ntally xs = sort xs\n"},
      {"module Tally (tally) where\nx = 1\n", "module Challenge where\nx = 1\n"},
      // Only a header line itself is replaced; the rest of a spread header stays.
      {"module Tally\n  ( tally\n  ) where\n", "module Challenge where\n  ( tally\n  ) where\n"},
      {" module X where\nmodule\tX where\nmodules\n", " module X where\nmodule\tX where\nmodules\n"},
      {"module X where\r\ny = 2\r\n", "module Challenge where\ny = 2\r\n"},
      {"", ""},
      {"no final line feed", "no final line feed\n"},
  };
  for (const auto& [code, body] : cases) EXPECT_EQ(fixtureSource(code), "{-# OPTIONS_GHC -Werror #-}\n" + body) << code;
}

TEST(Fixtures, Names) {
  // The label is made safe and cut to ten characters before the hyphen and number. "drill
  // fix/study 7" is cut to "drill-fix-", so its own hyphen and the separator stand side by side.
  const std::pair<std::string, std::string> runs[] = {
      {"abc", "abc-193485963"},
      {"", "-5381"},
      {"ABCDEFGHIJKL", "ABCDEFGHIJ-494146692"},
      {"drill fix/study 7", "drill-fix--911380195"},
  };
  for (const auto& [label, name] : runs) EXPECT_EQ(shortRunName(label), name) << label;
  // Space, slash and dot each become a hyphen; underscore, hyphen and the non-ASCII letter
  // survive.
  EXPECT_EQ(safeName("a b/c_d-\xC3\xA9.txt"), "a-b-c_d-\xC3\xA9-txt");
  EXPECT_EQ(fixtureCabalProject("/w/machine.wemble/self.skein/projects/self/vessick/src/vessick"),
            "packages:\n  src/fixture\n  /w/machine.wemble/self.skein/projects/self/vessick/src/vessick\n");
  const std::string plan = fixturePlovetPlan();
  EXPECT_EQ(std::count(plan.begin(), plan.end(), '\n'), 25);
  EXPECT_TRUE(fixtureGoSource().ends_with("go _ _ = pure \"fixture\"\n"));
  EXPECT_EQ(renderFixtureStatus({}), "fixtures: ok\ncount: 0\n");
}

TEST(Fixtures, AFailedRuntimeRunCarriesItsOutput) {
  try {
    // The message keeps the output's own line feed and adds two more after it.
    runFixtureCommand("/bin/sh", {"-c", "printf 'out\\n'; exit 3"});
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "fixture setup failed with exit 3\nout\n\n\n");
  }
  EXPECT_NO_THROW(runFixtureCommand("/bin/sh", {"-c", "echo fine"}));
}

TEST(DrillCatalogue, TwentyFourDrillsBaseFirst) {
  const auto& drills = drills::compileDrills();
  ASSERT_EQ(drills.size(), 24u);
  EXPECT_EQ(drills[5].drillId, "drill-hs-302");
  EXPECT_EQ(drills[6].drillId, "drill-hs-103");
  EXPECT_EQ(drills.back().drillId, "drill-hs-701");
  // Slot 0 stays at zero because stages start at 1; the other slots add up to 24.
  std::vector<int> perStage(8, 0);
  for (const auto& d : drills) {
    ++perStage[static_cast<std::size_t>(d.drillStage)];
    // "drill-hs-" is nine characters long, so index 9 holds the first digit of the number, which
    // must equal the stage.
    EXPECT_EQ(d.drillId.substr(9, 1), std::to_string(d.drillStage)) << d.drillId;
    EXPECT_TRUE(d.drillBrokenCode.ends_with("\n") && !d.drillBrokenCode.ends_with("\n\n")) << d.drillId;
  }
  EXPECT_EQ(perStage, (std::vector<int>{0, 4, 5, 5, 3, 3, 3, 1}));
  EXPECT_EQ(drills[0].drillBrokenCode.size(), 63u);
  EXPECT_EQ(drills[6].drillBrokenCode.size(), 60u);
  EXPECT_EQ(drills[3].drillAntiSignals, (std::vector<std::string>{"undefined", "error \""}));
  EXPECT_EQ(drills.back().drillBrokenCode.substr(drills.back().drillBrokenCode.rfind("  maybe")),
            "  maybe \"unknown\" id (lookupName userId)\n");
}

}  // namespace
}  // namespace frobbits

namespace frobbits {
namespace {

TEST(Fixtures, ListPrefix) {
  using V = std::vector<int>;
  // The first argument is the candidate prefix, the second the whole; an empty prefix matches even
  // an empty whole.
  EXPECT_TRUE(isPrefixOfText(V{}, V{}));
  EXPECT_TRUE(isPrefixOfText(V{}, V{1, 2}));
  EXPECT_TRUE(isPrefixOfText(V{1, 2}, V{1, 2}));
  EXPECT_FALSE(isPrefixOfText(V{1, 2}, V{1}));
  EXPECT_FALSE(isPrefixOfText(V{2}, V{1, 2}));
  const std::pair<std::string_view, std::string_view> texts[] = {
      {"ab", "a"}, {"module ", "module X where"}, {"module ", "modules"}, {"module ", "Module X"}, {"", ""}};
  const bool expected[] = {false, true, false, false, true};
  for (std::size_t i = 0; i < std::size(texts); ++i)
    EXPECT_EQ(isPrefixOfText(texts[i].first, texts[i].second), expected[i]) << texts[i].first << " | " << texts[i].second;
}

TEST(Fixtures, MachineFolderFromTheProgramPath) {
  // The program name is dropped, doubled slashes and "." are folded, and the three ".." steps are
  // appended without being resolved, even directly under the root.
  const std::pair<std::string, std::string> cases[] = {
      {"/w/a/b/c/corvane-agent", "/w/a/b/c/../../../machine.wemble"},
      {"/t//x/./bin/corvane-agent", "/t/x/bin/../../../machine.wemble"},
      {"/corvane-agent", "/../../../machine.wemble"},
  };
  for (const auto& [exe, machine] : cases) EXPECT_EQ(fixtureMachineWemblePath(exe), machine) << exe;
  EXPECT_EQ(runtimeName, "wemble-runtime.exe");
  EXPECT_TRUE(fixtureMachineWemblePath().ends_with("/../../../machine.wemble"));
}

}  // namespace
}  // namespace frobbits
