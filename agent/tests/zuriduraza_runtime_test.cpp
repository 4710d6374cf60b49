/*
 * Checks where a bounty's state file lives, when it is created and how it is reported. The bounty
 * id is turned into a file name, the path is resolved from the config file, and the ensure call
 * writes a first state there unless something already exists. The report functions then load that
 * file and turn each failure into text, or into an empty packet, instead of throwing.
 */
#include "frobbits/zuriduraza/runtime.hpp"

#include <gtest/gtest.h>

#include "accelerator/error.hpp"
#include "accelerator/runtime.hpp"
#include "accelerator/state_file.hpp"
#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "scratch_world.hpp"

namespace frobbits::zuriduraza {
namespace {

using frobbits::testing::ScratchWorld;

TEST(BountyAcceleratorStore, SafeNames) {
  // Letters are lowered, and spaces, slashes, colons, backslashes and # are dropped, while dots,
  // dashes and underscores stay: "../x" becomes "..x", with no separator left to split the path.
  // If nothing remains, the name is "unnamed", so different ids can share one file name.
  const struct {
    std::string id, safe;
  } cases[] = {
      {"bounty-yaml-parser-001", "bounty-yaml-parser-001"},
      {"Bounty YAML/Parser#1", "bountyyamlparser1"},
      {"../x", "..x"},
      {"", "unnamed"},
      {"///", "unnamed"},
      {"\xC3\x9Cn\xC3\xAF" "code-1", "\xC3\xBCn\xC3\xAF" "code-1"},
      {"\xC4\xB0", "i"},
      {"e\xCC\x81", "e"},
      {"\xE2\x85\xAB", "\xE2\x85\xBB"},
      {"a:b\\c_d.e", "abc_d.e"},
  };
  for (const auto& c : cases) EXPECT_EQ(safeName(c.id), c.safe) << c.id;
}

VadireBounty bounty(const std::string& id) {
  VadireBounty b;
  b.bountyId = id;
  b.bountyPrompt = "prompt";
  b.bountyAcceptance = "tests pass";
  return b;
}

TEST(BountyAcceleratorStore, EnsureCreatesOnceAndNeverReplaces) {
  ScratchWorld world;
  const VadireBounty b = bounty("Bounty YAML/Parser#1");
  // Without a config file there is no root to write under, so the call must fail before it makes
  // any folder.
  EXPECT_EQ(ensureBountyAccelerator(b, "ledger", "policy", {}, {"s1"}).error(),
            "frobbit.config not found near executable or working directory");
  EXPECT_FALSE(corvane::files::pathExists(".frobbits-evaluation"));

  world.write("frobbit.config", "runtime=r\n");
  // Ticks are 100 ns, ten million to the second. The extra 9,990,000 are 0.999 s, and the stored
  // time must still end in :07, so fractions are cut off and not rounded up.
  corvane::clock::setFixedTicks(1735722307LL * 10'000'000 + 9'990'000);  // 2025-01-01T09:05:07.999Z
  const std::string expected = "./.frobbits-evaluation/accelerators/nvidia/frobbits/bountyyamlparser1.json";
  auto path = ensureBountyAccelerator(b, "ledger", "policy", {}, {"s1", "s2"});
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(*path, expected);
  const std::string first = *corvane::files::readFile(*path);
  auto loaded = loadBountyState(b.bountyId);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded->second.stateCursorSlot, 1);
  EXPECT_EQ(loaded->second.stateCreatedAt, "2025-01-01T09:05:07Z");
  EXPECT_EQ(loaded->second.stateAgents, (std::vector<std::string>{"ledger", "patchbit", "wrench"}));

  // Clock, policy and steps all differ from the first call, so a rewrite could not produce the
  // same bytes as before.
  corvane::clock::setFixedTime(1735722999);
  EXPECT_EQ(*ensureBountyAccelerator(b, "ledger", "other", {}, {"x"}), expected);
  EXPECT_EQ(*corvane::files::readFile(*path), first);

  // An empty file counts as present and is kept; reading it then fails.
  world.write(".frobbits-evaluation/accelerators/nvidia/frobbits/empty.json", "");
  EXPECT_TRUE(ensureBountyAccelerator(bounty("empty"), "ledger", "", {}, {}).ok());
  EXPECT_EQ(*corvane::files::readFile(world.root() / ".frobbits-evaluation/accelerators/nvidia/frobbits/empty.json"), "");
  EXPECT_EQ(loadBountyState("empty").error(), "invalid json");

  // A folder in the way is a file-system failure, never success.
  world.mkdir(".frobbits-evaluation/accelerators/nvidia/frobbits/dir.json");
  EXPECT_THROW((void)ensureBountyAccelerator(bounty("dir"), "ledger", "", {}, {}), accelerator::AcceleratorError);

  // writeLinearAccelerator always replaces.
  EXPECT_EQ(*writeLinearAccelerator(*path, b, "arbiter", "", {}, {"only"}), *path);
  // The operator arbiter has no firm tracks, so the plan falls back to the operator as the single
  // agent, replacing the three from before.
  EXPECT_EQ(loadBountyState(b.bountyId)->second.stateAgents, (std::vector<std::string>{"arbiter"}));
  corvane::clock::setFixedTime(std::nullopt);
}

workflow::AccelerateWorkflow bountyWorkflow(const std::string& kind, const std::string& id) {
  workflow::AccelerateWorkflow w;
  w.workflowSourceKind = kind;
  w.workflowSourceId = id;
  w.workflowManager = "arbiter";
  return w;
}

// Slot 1 is complete and the cursor is at 2, so reports show a state that has moved on from its
// start.
accelerator::State reportState() {
  accelerator::State s = accelerator::makeState("T", "nvidia", "frobbits", "b", {"a1", "a2"}, 3, "");
  s.stateCursorSlot = 2;
  s.stateSlots[0].slotStatus = "complete";
  return s;
}

TEST(BountyAcceleratorReports, CursorLineStatusBlockAndPacket) {
  ScratchWorld world;
  const auto w = bountyWorkflow("bounty", "b");
  // Three reports meet the same failure differently: the cursor line puts it in brackets, the
  // status block gives it a line of its own, and the packet is just empty.
  EXPECT_EQ(cursorSummaryLine(w), "accelerator-cursor: unavailable (frobbit.config not found near executable or working directory)");
  EXPECT_EQ(statusForBounty("b"),
            "accelerator-state: unavailable\nerror: frobbit.config not found near executable or working directory");
  EXPECT_EQ(cadencePacketForWorkflow(w, "a1"), "");
  world.write("frobbit.config", "runtime=r\n");
  const std::string path = *bountyAcceleratorPath("b");
  // Now the path can be resolved, so the messages name the file that was looked for.
  EXPECT_EQ(statusForBounty("b"), "accelerator-state: missing accelerator state: " + path + "\npath: " + path);
  EXPECT_EQ(cursorSummaryLine(w), "accelerator-cursor: unavailable (missing accelerator state: " + path + ")");

  accelerator::saveState(path, reportState());
  EXPECT_EQ(cursorSummaryLine(w), "accelerator-cursor: 2 agents=a1,a2 path=" + path + " slots=1:complete,2:open,3:open");
  const std::string block = statusForBounty("b");
  const std::string head = "accelerator-state: ok\nauthority: accelerator-cursor\npath: " + path +
                           "\ncursor-slot: 2\nagents: a1, a2\nslots: 3\n";
  EXPECT_EQ(block, head + accelerator::renderStateStatus(reportState()) + "\n");
  // The rendered status already ends with a newline and the block adds another; callers comparing
  // the text must expect both.
  EXPECT_EQ(block.substr(block.size() - 2), "\n\n");
  EXPECT_EQ(cadencePacketForWorkflow(w, "a1"), accelerator::renderCadencePacket(reportState(), "a1"));

  // Slot indexes are stored as 3, 1, 2 on purpose. The summary must list them in stored order
  // under their own index, neither sorted nor renumbered by position.
  accelerator::State odd = accelerator::makeState("T", "n", "f", "b", {}, 3, "");
  odd.stateSlots[0].slotIndex = 3;
  odd.stateSlots[1].slotIndex = 1;
  odd.stateSlots[1].slotStatus = "complete";
  odd.stateSlots[2].slotIndex = 2;
  accelerator::saveState(path, odd);
  EXPECT_EQ(cursorSummaryLine(w), "accelerator-cursor: 1 agents= path=" + path + " slots=3:open,1:complete,2:open");
  // No slots and a negative cursor are still a readable state: the line keeps its shape with an
  // empty slot list, and -4 is printed as stored.
  odd.stateSlots.clear();
  odd.stateCursorSlot = -4;
  accelerator::saveState(path, odd);
  EXPECT_EQ(cursorSummaryLine(w), "accelerator-cursor: -4 agents= path=" + path + " slots=");

  // Damaged content differs from a missing file: the error says invalid json, while the path line
  // stays so that the file can be found.
  world.write(".frobbits-evaluation/accelerators/nvidia/frobbits/b.json", "not json");
  EXPECT_EQ(cursorSummaryLine(w), "accelerator-cursor: unavailable (invalid json)");
  EXPECT_EQ(statusForBounty("b"), "accelerator-state: invalid json\npath: " + path);
  EXPECT_EQ(cadencePacketForWorkflow(w, "a1"), "");

  // Only exactly "bounty" reads anything.
  for (const char* kind : {"development", "workboard-program", "Bounty"}) {
    EXPECT_EQ(cursorSummaryLine(bountyWorkflow(kind, "b")), "accelerator-cursor: n/a");
    EXPECT_EQ(cadencePacketForWorkflow(bountyWorkflow(kind, "b"), "a1"), "");
  }
}

}  // namespace
}  // namespace frobbits::zuriduraza
