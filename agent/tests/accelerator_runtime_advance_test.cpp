/*
 * Follows a state through landing, advancing and the texts that report it. A landing writes an
 * acceptance into the lander's tracks of one slot and a skip into the others, but leaves the
 * cursor where it is. The advance is a separate call: it needs a slot at the cursor without open
 * tracks, marks it complete and moves the cursor on. The packet tests then render what one agent
 * sees at the cursor, where slots are found by their index and not by their place in the list.
 */
#include <gtest/gtest.h>

#include <limits>

#include "accelerator/runtime.hpp"

namespace accelerator {
namespace {

// Both agents own the same path in slot 1 so that the collision report has an entry.
State landingFixture() {
  State s = makeState("t", "w", "q", "n", {"ed", "edd"}, 2, "");
  s.stateSlots[0].slotObjective = "a";
  s.stateSlots[1].slotObjective = "b";
  for (auto& entry : s.stateSlots[0].slotAgents) entry.second.cellOwnedPaths = {"src/A.hs"};
  return s;
}

// Object equality counts member order, so this lists the members in the order the landing must
// write them. Members without a value are present as null, not left out.
Json acceptance(const std::string& patch, const std::string& note) {
  return jobject({{"created_at", jstring("T")}, {"status", jstring("accepted")}, {"patch", jstring(patch)},
                  {"json_patch_sha256", jnull()}, {"ledger_path", jnull()}, {"sequence", jnull()},
                  {"note", jstring(note)}});
}
// The argument is the agent that landed, not the one whose track is skipped. The patch is null
// here, as nothing of this track was landed.
Json skipped(const std::string& by) {
  return jobject({{"created_at", jstring("T")}, {"status", jstring("skipped")}, {"patch", jnull()},
                  {"json_patch_sha256", jnull()}, {"ledger_path", jnull()}, {"sequence", jnull()},
                  {"note", jstring("skipped after firm land by " + by)}});
}

TEST(AcceleratorLanding, LandThenAdvance) {
  const State landed = acceptFirmSlotLand("ed", 1, "p", "n", "T", landingFixture());
  EXPECT_EQ(landed.stateSlots[0].slotAgents[0].second.cellAccepted, acceptance("p", "n"));
  EXPECT_EQ(landed.stateSlots[0].slotAgents[1].second.cellAccepted, skipped("ed"));
  // Settling the tracks does not move the cursor; that is left to the next call.
  EXPECT_EQ(landed.stateCursorSlot, 1);

  const auto [advanced, moved] = advanceWhenReady(landed);
  EXPECT_TRUE(moved);
  EXPECT_EQ(advanced.stateCursorSlot, 2);
  EXPECT_EQ(advanced.stateSlots[0].slotStatus, "complete");
  EXPECT_EQ(advanced.stateSlots[1].slotStatus, "open");
  // Slot 1 plans the objective of slot 2, which is b. With two slots there is no third to look
  // ahead to, hence the terminal sentence.
  for (const auto& entry : advanced.stateSlots[0].slotAgents) {
    EXPECT_EQ(entry.second.cellPlan, "n+1 plan for next slot: b");
    EXPECT_EQ(entry.second.cellLookahead, "n+2 lookahead: terminal after next; residual risk and stop conditions.");
  }
  // The cursor now stands on slot 2, whose tracks are still open, so the call refuses and returns
  // an equal state.
  const auto [again, movedAgain] = advanceWhenReady(advanced);
  EXPECT_FALSE(movedAgain);
  EXPECT_EQ(again, advanced);

  // Cuts off as many characters as the plain status has, leaving the part added after it. The
  // cadence line follows the cursor, now 2, yet the collision in slot 1 is still listed, so that
  // report is not limited to the cursor's slot.
  EXPECT_EQ(renderStateStatus(advanced).substr(renderStatus(true, advanced).size()),
            "\ncadence: n=2 objective=b; agents=ed,edd\npath-collisions:\n  slot 1: src/A.hs -> ed, edd\n\n");
  State clean = advanced;
  // With one owner left, the path no longer collides. Cursor 3 lies past the two slots, which
  // gives the missing form of the cadence line.
  clean.stateSlots[0].slotAgents[1].second.cellOwnedPaths = {};
  clean.stateCursorSlot = 3;
  EXPECT_EQ(renderStateStatus(clean).substr(renderStatus(true, clean).size()),
            "\ncadence: cursor slot missing\npath-collisions: none\n");
}

TEST(AcceleratorLanding, LandersAndRepeatedLandings) {
  // A lander without a track gets one appended; every earlier track is skipped.
  const State fresh = acceptFirmSlotLand("zed", 1, "p", "n", "T", landingFixture());
  const auto& agents = fresh.stateSlots[0].slotAgents;
  ASSERT_EQ(agents.size(), 3u);
  EXPECT_EQ(agents[2].first, "zed");
  EXPECT_EQ(agents[2].second.cellAccepted, acceptance("p", "n"));
  EXPECT_EQ(agents[0].second.cellAccepted, skipped("zed"));
  EXPECT_EQ(agents[1].second.cellAccepted, skipped("zed"));

  // A lander holding two tracks has both accepted.
  State two = landingFixture();
  two.stateSlots[0].slotAgents.push_back({"ed", emptyCell()});
  const State both = acceptFirmSlotLand("ed", 1, "p", "n", "T", two);
  EXPECT_EQ(both.stateSlots[0].slotAgents[0].second.cellAccepted, acceptance("p", "n"));
  EXPECT_EQ(both.stateSlots[0].slotAgents[2].second.cellAccepted, acceptance("p", "n"));
  EXPECT_EQ(both.stateSlots[0].slotAgents[1].second.cellAccepted, skipped("ed"));

  // A second landing by another agent replaces the first acceptance by a skip.
  const State second = acceptFirmSlotLand("edd", 1, "q", "m", "T", acceptFirmSlotLand("ed", 1, "p", "n", "T", landingFixture()));
  EXPECT_EQ(second.stateSlots[0].slotAgents[0].second.cellAccepted, skipped("edd"));
  EXPECT_EQ(second.stateSlots[0].slotAgents[1].second.cellAccepted, acceptance("q", "m"));

  // An index no slot has: only the agent list may change.
  const State nowhere = acceptFirmSlotLand("new", 9, "p", "n", "T", landingFixture());
  EXPECT_EQ(nowhere.stateSlots, landingFixture().stateSlots);
  EXPECT_EQ(nowhere.stateAgents.back(), "new");
}

TEST(AcceleratorLanding, AdvanceRefusals) {
  State gap = makeState("t", "w", "q", "n", {}, 2, "");
  gap.stateSlots[1].slotIndex = 5;
  gap.stateCursorSlot = 5;
  EXPECT_FALSE(advanceWhenReady(gap).second);  // 5 is past the two slots

  State empty = makeState("t", "w", "q", "n", {}, 2, "");
  const auto [moved, flag] = advanceWhenReady(empty);  // a slot without tracks is settled
  EXPECT_TRUE(flag);
  EXPECT_EQ(moved.stateCursorSlot, 2);

  State last = makeState("t", "w", "q", "n", {}, 2, "");
  last.stateCursorSlot = 2;
  const auto [end, endFlag] = advanceWhenReady(last);  // the last slot may complete
  EXPECT_TRUE(endFlag);
  EXPECT_EQ(end.stateCursorSlot, 3);
  // Completing slot 2 left the cursor at 3, past the last slot, so there is nothing more to
  // advance.
  EXPECT_FALSE(advanceWhenReady(end).second);

  EXPECT_FALSE(advanceWhenReady(landingFixture()).second);  // open tracks
}

// Four slots with the cursor on 2 let n, n+1 and n+2 read obj2, obj3 and obj4. Both agents own the
// same two paths in opposite order, which makes two collisions.
State packetState() {
  State s = makeState("t", "w", "q", "acc", {"ed", "edd"}, 4, "goal");
  for (std::size_t i = 0; i < 4; ++i) s.stateSlots[i].slotObjective = "obj" + std::to_string(i + 1);
  s.stateCursorSlot = 2;
  AgentCell& ed = s.stateSlots[1].slotAgents[0].second;
  ed.cellResponsibility = "r";
  ed.cellOwnedPaths = {"b", "a"};
  ed.cellPatchGoal = "g";
  ed.cellPlan = "p1";
  ed.cellLookahead = "p2";
  // Null entries are enough, since the packet shows how many attempts there are and not what they
  // hold.
  ed.cellAttempts = {jnull(), jnull(), jnull()};
  ed.cellAccepted = jobject({{"status", jstring("skipped")}});
  s.stateSlots[1].slotAgents[1].second.cellOwnedPaths = {"a", "b"};
  return s;
}

TEST(AcceleratorCadencePacket, TrackOfTheAgent) {
  State s = packetState();
  // The packet must print its own fixed format line whatever the state carries here.
  s.stateFormat = "OTHER";
  // Owned paths keep their stored order, b before a, while the collisions come out sorted by path.
  // The accepted line shows the status member alone, so a skipped track reads skipped there.
  EXPECT_EQ(renderCadencePacket(s, "ed"),
            "=== accelerator cadence packet ===\n"
            "format: QX_FORK_ACCELERATOR_V1\n"
            "name: acc\n"
            "mode: multi-agent\n"
            "agents: ed, edd\n"
            "global-objective: goal\n"
            "cursor-slot: 2 (n)\n"
            "agent: ed\n"
            "slot-objective (n): obj2\n"
            "responsibility: r\n"
            "owned-paths: b, a\n"
            "patch-goal: g\n"
            "plan (n+1): p1\n"
            "lookahead (n+2): p2\n"
            "attempts: 3\n"
            "accepted: skipped\n"
            "next-slot-objective (n+1 source): obj3\n"
            "lookahead-slot-objective (n+2 source): obj4\n"
            "path-collisions-at-cursor:\n"
            "  a -> ed, edd\n"
            "  b -> ed, edd\n"
            "Only act on owned_paths. Coordinate collisions before land.\n"
            "=== end cadence packet ===\n");
  EXPECT_EQ(collisionsAtCursor(s).size(), 2u);
}

TEST(AcceleratorCadencePacket, CursorForms) {
  State s = packetState();
  // Names match by case, so Ed has no track here. It gets the slot's objective and the names of
  // its tracks in place of a cell of its own.
  const std::string offTrack = renderCadencePacket(s, "Ed");
  EXPECT_NE(offTrack.find("cursor-slot: 2\nagent: Ed (not on this slot track)\nslot-objective: obj2\ntracks: ed, edd\n"),
            std::string::npos)
      << offTrack;

  State missing = packetState();
  missing.stateCursorSlot = 7;
  // Index 9 is the cursor plus 2, so obj3 becomes the lookahead even though neither slot 7 nor
  // slot 8 exists.
  missing.stateSlots[2].slotIndex = 9;
  // The mode follows this list and not the tracks, of which the slots still hold two.
  missing.stateAgents = {"ed"};
  const std::string gone = renderCadencePacket(missing, "ed");
  EXPECT_NE(gone.find("mode: single-agent\n"), std::string::npos);
  EXPECT_NE(gone.find("global-objective: goal\ncursor-slot: 7 (missing)\nnext-slot-objective (n+1 source): (none)\n"
                      "lookahead-slot-objective (n+2 source): obj3\npath-collisions-at-cursor: none\n"),
            std::string::npos)
      << gone;
  EXPECT_TRUE(collisionsAtCursor(missing).empty());

  // Near the largest integer, n+1 and n+2 are not formed: they name no slot.
  for (std::int64_t n : {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max() - 1}) {
    State edge = packetState();
    edge.stateCursorSlot = n;
    // If the sums wrapped around, the largest integer plus 1 would give the smallest and plus 2
    // the one after it. Two slots carry exactly those indexes, so a wrapped lookup would print
    // obj1 or obj2 where (none) is expected.
    edge.stateSlots[0].slotIndex = std::numeric_limits<std::int64_t>::min();
    edge.stateSlots[1].slotIndex = std::numeric_limits<std::int64_t>::min() + 1;
    const std::string text = renderCadencePacket(edge, "ed");
    EXPECT_NE(text.find("lookahead-slot-objective (n+2 source): (none)\n"), std::string::npos) << n;
    // One below the largest integer, n+1 still fits, so the overflow of n+1 can be tested for the
    // largest value alone.
    if (n == std::numeric_limits<std::int64_t>::max()) {
      EXPECT_NE(text.find("next-slot-objective (n+1 source): (none)\n"), std::string::npos);
    }
  }
  State none = packetState();
  // An empty list counts as single-agent, just as one name does.
  none.stateAgents = {};
  EXPECT_NE(renderCadencePacket(none, "ed").find("mode: single-agent\nagents: \n"), std::string::npos);
}

}  // namespace
}  // namespace accelerator
