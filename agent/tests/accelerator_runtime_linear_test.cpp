/*
 * Checks how a linear plan becomes a state: one slot per step, one track per effective agent, and
 * cadence texts that name the next two objectives. The cadence pass goes by slot index, so slots
 * stored out of order still point at the right neighbours, and a second pass changes nothing. The
 * last test works on the tracks themselves, where failed attempts pile up while a new acceptance
 * replaces the one before.
 */
#include "accelerator/runtime.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "accelerator/json_print.hpp"

namespace accelerator {
namespace {

// These closing sentences are worded differently from those in the rendered plan text, so the two
// sets cannot be exchanged.
const std::string kNoFurther = "n+1 plan: no further slot; prepare land evidence and stop conditions.";
const std::string kTerminal = "n+2 lookahead: terminal after next; residual risk and stop conditions.";
std::string nextOf(const std::string& s) { return "n+1 plan for next slot: " + s; }
std::string lookOf(const std::string& s) { return "n+2 lookahead: " + s + ". Name blockers, deps, and stop conditions."; }

// The values are given by position, so a field added or moved in LinearPlanSpec shifts them. The
// rule r1 appears twice to show that repeats are kept, and the hint leaves no trace in the cadence
// texts expected below.
LinearPlanSpec plan(std::vector<std::string> agents, std::vector<std::string> steps) {
  return LinearPlanSpec{"b1", "nvidia", "frobbits", 1, "goal", "op", std::move(agents), {"r1", "r1"}, std::move(steps),
                        {"src/"}, {"header-patch-first"}};
}

TEST(AcceleratorLinearState, ThreeSteps) {
  const State s = linearStateFromSpec(plan({"A"}, {"A", "B", "C"}), "T");
  EXPECT_EQ(s.stateCreatedAt, "T");
  EXPECT_EQ(s.stateUpdatedAt, "T");
  EXPECT_EQ(s.stateCursorSlot, 1);
  EXPECT_EQ(s.stateName, "b1");
  ASSERT_EQ(s.stateSlots.size(), 3u);
  struct Expect {
    std::string objective, plan, lookahead;
  };
  // Slot 1 sees B and C, slot 2 sees C and nothing beyond, and slot 3 sees neither, which is where
  // the closing sentences come in.
  const Expect expected[] = {{"A", nextOf("B"), lookOf("C")}, {"B", nextOf("C"), kTerminal}, {"C", kNoFurther, kTerminal}};
  for (std::size_t i = 0; i < 3; ++i) {
    const Slot& slot = s.stateSlots[i];
    EXPECT_EQ(slot.slotIndex, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(slot.slotObjective, expected[i].objective);
    EXPECT_EQ(slot.slotStatus, "open");
    // The checked access throws if the slot has no track, where plain indexing would be undefined.
    const AgentCell& cell = slot.slotAgents.at(0).second;
    EXPECT_EQ(cell.cellPlan, expected[i].plan);
    EXPECT_EQ(cell.cellLookahead, expected[i].lookahead);
    EXPECT_EQ(cell.cellResponsibility, expected[i].objective);
    EXPECT_EQ(cell.cellPatchGoal, expected[i].objective);
    EXPECT_EQ(cell.cellOwnedPaths, (std::vector<std::string>{"src/"}));
    EXPECT_EQ(cell.cellNotes, "seeded from Accelerator.Runtime linear plan; agent=A; cadence n/n+1/n+2");
    EXPECT_TRUE(cell.cellAccepted.isNull());
  }
  // Nine is the two rules of the plan, which come first, plus seven added by the conversion. The
  // one at position 3 depends on whether there is more than one agent.
  EXPECT_EQ(s.stateRules.size(), 9u);
  EXPECT_EQ(s.stateRules[0], "r1");
  EXPECT_EQ(s.stateRules[1], "r1");
  EXPECT_EQ(s.stateRules[2], "Cadence: implement slot n; keep complete plan for n+1; keep n+2 lookahead.");
  EXPECT_EQ(s.stateRules[3], "Single-agent linear bounty track.");
  EXPECT_EQ(s.stateRules[4], "Each agent keeps a distinct responsibility track.");
}

TEST(AcceleratorLinearState, NoStepsAndAgents) {
  const State empty = linearStateFromSpec(plan({}, {}), "T");
  // A plan without steps still gets one slot, with index 1 and an empty objective, and the
  // operator stands in as its agent.
  ASSERT_EQ(empty.stateSlots.size(), 1u);
  EXPECT_EQ(empty.stateSlots[0].slotIndex, 1);
  EXPECT_EQ(empty.stateSlots[0].slotObjective, "");
  EXPECT_EQ(empty.stateAgents, (std::vector<std::string>{"op"}));
  EXPECT_EQ(empty.stateSlots[0].slotAgents.at(0).second.cellPlan, kNoFurther);
  EXPECT_EQ(empty.stateSlots[0].slotAgents.at(0).second.cellLookahead, kTerminal);

  // The empty name and the second A drop out, which leaves two agents. That is enough for the
  // multi-agent rule and for a track path in front of the shared one.
  const State multi = linearStateFromSpec(plan({"A", "", "B", "A"}, {"x"}), "T");
  EXPECT_EQ(multi.stateAgents, (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(multi.stateSlots[0].slotAgents.size(), 2u);
  EXPECT_EQ(multi.stateSlots[0].slotAgents[0].first, "A");
  EXPECT_EQ(multi.stateSlots[0].slotAgents[1].first, "B");
  EXPECT_EQ(multi.stateSlots[0].slotAgents[1].second.cellOwnedPaths,
            (std::vector<std::string>{"tracks/b1/B", "src/"}));
  EXPECT_EQ(multi.stateRules[3], "Multi-agent: distinct owned_paths per track; resolve collisions before land.");
}

TEST(AcceleratorLinearState, CadenceOverStoredOrderAndOddIndexes) {
  State s = makeState("T", "w", "q", "n", {"ed"}, 3, "");
  // In index order the objectives are A, B, C. The slot stored first has index 2, so it plans C
  // with nothing beyond, while the one stored second has index 1, plans B and looks ahead to C.
  // The stored order itself stays.
  s.stateSlots[0].slotIndex = 2;
  s.stateSlots[0].slotObjective = "B";
  s.stateSlots[1].slotIndex = 1;
  s.stateSlots[1].slotObjective = "A";
  s.stateSlots[2].slotObjective = "C";
  // Set apart from the creation value, so that a pass that touched the update time would show.
  s.stateUpdatedAt = "U";
  const State once = applyThreeStageCadence(s);
  EXPECT_EQ(once.stateSlots[0].slotIndex, 2);
  EXPECT_EQ(once.stateSlots[0].slotAgents[0].second.cellPlan, nextOf("C"));
  EXPECT_EQ(once.stateSlots[0].slotAgents[0].second.cellLookahead, kTerminal);
  EXPECT_EQ(once.stateSlots[1].slotAgents[0].second.cellPlan, nextOf("B"));
  EXPECT_EQ(once.stateSlots[1].slotAgents[0].second.cellLookahead, lookOf("C"));
  EXPECT_EQ(once.stateUpdatedAt, "U");
  EXPECT_EQ(applyThreeStageCadence(once), once);

  // A position outside the list names no objective: never a read before or past it.
  const std::vector<std::string> objectives = {"A", "B"};
  struct Case {
    std::int64_t index;
    std::string plan, lookahead;
  };
  // Element 0 belongs to slot 1, so index n plans element n and looks ahead to element n+1. Index
  // 0 gives A and B, and index -1 has no element to plan but looks ahead to element 0, A.
  const Case cases[] = {
      {-1, kNoFurther, lookOf("A")},
      {-2, kNoFurther, kTerminal},
      {0, nextOf("A"), lookOf("B")},
      {std::numeric_limits<std::int64_t>::max(), kNoFurther, kTerminal},
      {std::numeric_limits<std::int64_t>::min(), kNoFurther, kTerminal},
  };
  for (const auto& c : cases) {
    const Slot slot = applyThreeStageCadenceSlot(objectives, emptySlot(c.index, {"ed"}));
    EXPECT_EQ(slot.slotAgents[0].second.cellPlan, c.plan) << c.index;
    EXPECT_EQ(slot.slotAgents[0].second.cellLookahead, c.lookahead) << c.index;
  }
  EXPECT_EQ(statePathUnder("R", "w", "q", "b1"), "R/accelerators/w/q/b1.json");
}

TEST(AcceleratorTrackRecords, AcceptanceAndAttempts) {
  const State base = makeState("T", "w", "q", "n", {"ed"}, 4, "");
  // Each call returns a new state that is passed to the next one, so the base stays unchanged for
  // the comparison at the end.
  State s = recordFailedAttempt("ed", 1, "failed", "", "boom", "T1", base);
  s = recordFailedAttempt("ed", 1, "failed", "p", "bang", "T2", s);
  s = acceptAgentSlot("ed", 1, "p1", "first", "T3", s);
  s = acceptAgentSlot("ed", 1, "p2", "n", "T4", s);
  const AgentCell& cell = s.stateSlots[0].slotAgents[0].second;
  // The record of the T4 call stands alone, with nothing left of p1 or its note.
  EXPECT_EQ(renderJsonIndent(0, cell.cellAccepted),
            "{\n  \"created_at\": \"T4\",\n  \"status\": \"accepted\",\n  \"patch\": \"p2\",\n"
            "  \"json_patch_sha256\": null,\n  \"ledger_path\": null,\n  \"sequence\": null,\n  \"note\": \"n\"\n}");
  ASSERT_EQ(cell.cellAttempts.size(), 2u);
  // The message goes into both error and note. An empty patch stays an empty string and does not
  // turn into null.
  EXPECT_EQ(cell.cellAttempts[0],
            jobject({{"created_at", jstring("T1")}, {"status", jstring("failed")}, {"patch", jstring("")},
                     {"json_patch_sha256", jnull()}, {"verification", jnull()}, {"error", jstring("boom")},
                     {"note", jstring("boom")}}));
  EXPECT_EQ(*findMember(cell.cellAttempts[1].get<JObject>()->members, "error"), jstring("bang"));
  // Accepting the slot's one track neither completes the slot nor moves the cursor.
  EXPECT_EQ(s.stateCursorSlot, 1);
  EXPECT_EQ(s.stateSlots[0].slotStatus, "open");

  // No slot has index 9, so no track is written, but the agent still joins the state's list.
  const State nine = acceptAgentSlot("zed", 9, "p", "n", "T", base);
  EXPECT_EQ(nine.stateSlots, base.stateSlots);
  EXPECT_EQ(nine.stateAgents, (std::vector<std::string>{"ed", "zed"}));
}

}  // namespace
}  // namespace accelerator
