/*
 * Checks agent names, the search for a workspace folder, the deletion of an agent and the text of
 * agent entries. The name and path tests are tables over calls that need no disk; where a file
 * must exist, a set of strings stands in for it. The folder and deletion tests build a
 * ScratchWorld first. The profile calls take no path, so the deletion test writes a frobbit.config
 * there before it stores any profiles.
 */
#include "frobbits/agents/lanes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "frobbits/agents.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/catalog/render.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "corvane/core/files.hpp"
#include "scratch_world.hpp"

namespace frobbits::agents {
namespace {

using frobbits::testing::ScratchWorld;
using Strings = std::vector<std::string>;

TEST(AgentNames, Table) {
  // Letters and digits outside ASCII count as name characters, and a dot is fine inside a name.
  // Refused are the empty name, names of dots alone, a leading dash, blanks and control
  // characters, both slashes, and a byte that is not valid UTF-8.
  const std::pair<std::string, bool> cases[] = {
      {"wrench", true},     {"Bob_2.x-y", true}, {"zoë", true},   {"名前", true},     {"٣", true},
      {"a.b", true},        {"", false},         {"a b", false},  {"a/b", false},     {"a\\b", false},
      {".", false},         {"..", false},       {"...", false},  {"-rf", false},     {"-", false},
      {"a\tb", false},      {"x;y", false},      {"a\xff", false}, {"emoji😀", false}, {"a\nb", false},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(validName(name), valid) << name;
}

TEST(WorkspaceLocation, WalkUp) {
  // Doubled slashes, "." parts and a trailing slash vanish before the walk. An absolute path ends
  // at the root's candidate, a relative one at "./", so "a/b" gives three candidates and never
  // leaves the working directory.
  const std::pair<std::string, Strings> cases[] = {
      {"/a/b", {"/a/b/machine.wemble", "/a/machine.wemble", "/machine.wemble"}},
      {"/a//./b/", {"/a/b/machine.wemble", "/a/machine.wemble", "/machine.wemble"}},
      {"/", {"/machine.wemble"}},
      {"a/b", {"a/b/machine.wemble", "a/machine.wemble", "./machine.wemble"}},
      {".", {"./machine.wemble"}},
  };
  for (const auto& [dir, candidates] : cases) EXPECT_EQ(walkUp(dir), candidates) << dir;
}

// The order of the candidates decides: the working directory's chain first, then the program's.
TEST(WorkspaceLocation, FirstValidCandidate) {
  // For "/w/x/y" and "/p/bin" the folders come in the order /w/x/y, /w/x, /w, /, /p/bin, /p, /.
  // The root stands in both chains, so a workspace there is found before one in /p.
  const auto chains = [](const std::string& cwd, const std::string& program) {
    Strings all = walkUp(cwd);
    const Strings own = walkUp(program);
    all.insert(all.end(), own.begin(), own.end());
    return all;
  };
  const struct {
    const char* name;
    // The paths the probe reports as present. It is asked for the veyrin.config inside a
    // candidate, not for the candidate folder itself.
    std::set<std::string> files;
    std::optional<MachineWemble> found;
  } cases[] = {
      {"above the working directory wins",
       {"/w/machine.wemble/veyrin.config", "/p/machine.wemble/veyrin.config"},
       MachineWemble{"/w/machine.wemble", "/w"}},
      {"the program's chain when the working directory's has none",
       {"/p/machine.wemble/veyrin.config"},
       MachineWemble{"/p/machine.wemble", "/p"}},
      {"the nearest on a chain", {"/w/machine.wemble/veyrin.config", "/w/x/machine.wemble/veyrin.config"},
       MachineWemble{"/w/x/machine.wemble", "/w/x"}},
      {"at the root", {"/machine.wemble/veyrin.config"}, MachineWemble{"/machine.wemble", "/"}},
      {"none", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto found = pickFirstValid(chains("/w/x/y", "/p/bin"), [&](const std::string& path) {
      return c.files.contains(path);
    });
    if (c.found) {
      ASSERT_TRUE(found) << c.name;
      EXPECT_EQ(found.value(), *c.found) << c.name;
    } else {
      EXPECT_EQ(found.error(), "machine.wemble not found from cwd or executable") << c.name;
    }
  }
}

// On real folders: a "machine.wemble" without the file, or with a folder of that name, is passed over.
TEST(WorkspaceLocation, IncompleteWorkspacesArePassedOver) {
  ScratchWorld world;
  world.write("outer/machine.wemble/veyrin.config", "");
  world.mkdir("outer/mid/machine.wemble");
  world.mkdir("outer/mid/in/machine.wemble/veyrin.config");
  world.mkdir("outer/mid/in/deep");
  const std::string root = world.root().string();
  // Without a probe argument the real disk is consulted. The walk meets "in" and "mid" before
  // "outer", so the result shows that an incomplete workspace does not end the search.
  const auto found = pickFirstValid(walkUp(root + "/outer/mid/in/deep"));
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found.value(), (MachineWemble{root + "/outer/machine.wemble", root + "/outer"}));
}

// A profile another command writes while the roster is locked survives the deletion.
TEST(AgentDeletion, AProfileWrittenMeanwhileIsKept) {
  ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  const auto op = [](const std::string& name) { return FrobbitOperator{name, Rank::Frobbit, 1, {}, {}, 50, 0, 0, ""}; };
  ASSERT_TRUE(workboard::writeOperatorProfiles({op("ann"), op("bob")}));
  const auto path = world.root() / ".frobbits-evaluation/agents.tsv";
  std::string report;
  std::thread removal;
  {
    // Held until the end of this block. The join has to stay outside it: inside, the removal would
    // wait for a lock that this thread still holds.
    auto lock = corvane::files::FileLock::acquire(path);
    ASSERT_TRUE(lock.ok());
    removal = std::thread([&] { report = deleteAgent("ann"); });
    // Gives the removal time to reach the lock. If it starts later than this, it simply finds the
    // new file and the test still passes, only without having exercised the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto next = path.string() + ".next";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the rename puts the whole file in place in one step.
    std::ofstream(next) << workboard::renderOperatorProfilesText({op("ann"), op("bob"), op("cid")});
    std::filesystem::rename(next, path);
  }
  removal.join();
  EXPECT_TRUE(report.starts_with("agent-delete: ok\nagent: ann\nprofile: removed\nlane: skipped\n")) << report;
  // "cid" was added after the removal had started, so it is kept only if the roster is read again
  // under the lock.
  EXPECT_EQ(workboard::readOperatorProfiles().value(), (std::vector<FrobbitOperator>{op("bob"), op("cid")}));
}

TEST(AgentEntry, SevenLines) {
  FrobbitOperator wrench;
  for (const auto& seed : seedAgents())
    if (seed.operatorName == "wrench") wrench = seed;
  EXPECT_EQ(catalog::renderOperator(wrench),
            "  wrench (status: frobbit)\n    wallet: 42\n    reliability: 48%\n    record: 3 completed, 4 failed\n"
            "    skills: compile-triage, needs-context, haskell\n    tools: frobbit, pallex\n    context: " +
                wrench.operatorContext + "\n");
  // The edge values: a negative wallet is printed with its sign, a skill containing a comma is not
  // escaped, an empty tool list reads "none", and an empty context leaves its label and the blank
  // after it.
  const FrobbitOperator bare{"b", Rank::Vadire, -7, {"x,y"}, {}, 0, 0, 0, ""};
  EXPECT_EQ(catalog::renderOperator(bare),
            "  b (status: vadire)\n    wallet: -7\n    reliability: 0%\n    record: 0 completed, 0 failed\n"
            "    skills: x,y\n    tools: none\n    context: \n");
  const std::string roster = catalog::rosterText();
  EXPECT_TRUE(roster.starts_with("seed-agents:\n  "));
  // The count fits one heading line and six entries of seven lines, each with an empty line after
  // it: 1 + 6 * 8 = 49.
  EXPECT_EQ(std::count(roster.begin(), roster.end(), '\n'), 49);
  EXPECT_TRUE(roster.ends_with("\n\n"));
}

}  // namespace
}  // namespace frobbits::agents
