/*
 * Pins the state model as plain values: makeState builds a State, and replaceSlot and replaceAgent
 * apply a function to the matching parts and return a changed copy. updateSlot and updateCell are
 * the usual steps inside such a function and set only the fields whose optional holds a value. The
 * later tests fix what equality means, including order inside lists and JSON objects, and the text
 * form of the records, which follows the rules of Haskell's show.
 */
#include "accelerator/state.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace accelerator {
namespace {

// Compared whole with the rules makeState supplies, so wording, order and count must match; a
// change to the defaults has to be repeated here.
const std::vector<std::string> kRules = {
    "Each agent keeps a distinct responsibility track.",
    "For every turn, each agent maintains current implementation, next-slot complete plan, and plus-two lookahead.",
    "Compile or verification failures enter an attempt loop for the same slot.",
    "A slot advances only after every active agent has an accepted patch or is explicitly marked skipped.",
    "JSON landing records replay history; lane propagation belongs to audited amalgamation.",
};

// The one time argument fills both the created and the updated field. Slots are numbered from 1,
// and the cursor starts at the first of them.
TEST(AcceleratorStateModel, MakeStateThreeSlotsTwoAgents) {
  const State s = makeState("t", "w", "q", "n", {"A", "B"}, 3, "");
  EXPECT_EQ(s.stateFormat, "QX_FORK_ACCELERATOR_V1");
  EXPECT_EQ(s.stateName, "n");
  EXPECT_EQ(s.stateWemble, "w");
  EXPECT_EQ(s.stateQuessel, "q");
  EXPECT_EQ(s.stateCreatedAt, "t");
  EXPECT_EQ(s.stateUpdatedAt, "t");
  EXPECT_EQ(s.stateCursorSlot, 1);
  EXPECT_EQ(s.stateAgents, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(s.stateRules, kRules);
  ASSERT_EQ(s.stateSlots.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const Slot& slot = s.stateSlots[i];
    EXPECT_EQ(slot.slotIndex, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(slot.slotStatus, "open");
    EXPECT_EQ(slot.slotObjective, "");
    ASSERT_EQ(slot.slotAgents.size(), 2u);
    EXPECT_EQ(slot.slotAgents[0].first, "A");
    EXPECT_EQ(slot.slotAgents[1].first, "B");
    EXPECT_EQ(slot.slotAgents[0].second, emptyCell());
    EXPECT_EQ(slot.slotAgents[1].second, emptyCell());
  }
  // Equal arguments must give equal states, so nothing like a clock reading may enter makeState.
  EXPECT_EQ(s, makeState("t", "w", "q", "n", {"A", "B"}, 3, ""));
}

TEST(AcceleratorStateModel, MakeStateCountsAndAgents) {
  // Any count below 1 still yields one slot, which keeps the starting cursor of 1 pointing at
  // something. The smallest value would expose arithmetic such as count - 1, which overflows
  // there.
  for (std::int64_t count : {std::int64_t{0}, std::int64_t{-2}, std::numeric_limits<std::int64_t>::min()}) {
    const State s = makeState("t", "w", "q", "n", {"A"}, count, "g");
    ASSERT_EQ(s.stateSlots.size(), 1u) << count;
    EXPECT_EQ(s.stateSlots[0].slotIndex, 1);
  }
  const State none = makeState("t", "w", "q", "n", {}, 2, "");
  EXPECT_TRUE(none.stateAgents.empty());
  for (const auto& slot : none.stateSlots) EXPECT_TRUE(slot.slotAgents.empty());
  // Repeated names are not merged: each slot gets one cell per listed name, so code that looks up
  // a name may meet it twice.
  const State twice = makeState("t", "w", "q", "n", {"A", "A"}, 2, "");
  EXPECT_EQ(twice.stateAgents, (std::vector<std::string>{"A", "A"}));
  for (const auto& slot : twice.stateSlots) {
    ASSERT_EQ(slot.slotAgents.size(), 2u);
    EXPECT_EQ(slot.slotAgents[0].first, "A");
    EXPECT_EQ(slot.slotAgents[1].first, "A");
  }
}

// Position and index differ here, so an update that stops at the first match, or treats the index
// as a position, fails the tests that use this state.
State twoSlotsOfOneIndex() {
  State s = makeState("t", "w", "q", "n", {"ed"}, 3, "");
  s.stateSlots[2].slotIndex = 1;  // slots 1, 2, 1
  return s;
}

TEST(AcceleratorStateModel, ReplaceSlotChangesEverySlotOfTheIndex) {
  const State s = twoSlotsOfOneIndex();
  // The first optional is the objective and the second the status; nullopt leaves the field as it
  // was.
  auto setObjective = [](const Slot& slot) { return updateSlot(std::string("x"), std::nullopt, slot); };
  const State r = replaceSlot(1, setObjective, s);
  EXPECT_EQ(r.stateSlots[0].slotObjective, "x");
  EXPECT_EQ(r.stateSlots[1].slotObjective, "");
  EXPECT_EQ(r.stateSlots[2].slotObjective, "x");
  EXPECT_EQ(r.stateSlots[2].slotIndex, 1);
  // replaceSlot does not touch the update time, so a caller that wants a new one must set it.
  EXPECT_EQ(r.stateUpdatedAt, s.stateUpdatedAt);
  // An index that no slot has returns an equal state; no slot is added.
  EXPECT_EQ(replaceSlot(9, setObjective, s), s);
}

TEST(AcceleratorStateModel, UpdateSlotAndCell) {
  const Slot slot = emptySlot(4, {"ed"});
  EXPECT_EQ(updateSlot(std::nullopt, std::nullopt, slot), slot);
  const Slot done = updateSlot(std::nullopt, std::string("complete"), slot);
  EXPECT_EQ(done.slotStatus, "complete");
  EXPECT_EQ(done.slotObjective, "");
  EXPECT_EQ(done.slotAgents, slot.slotAgents);

  // Attempts and the accepted value are not parameters of updateCell, so they are filled here to
  // show that they pass through.
  AgentCell cell = emptyCell();
  cell.cellAttempts = {jobject({{"status", jstring("failed")}})};
  cell.cellAccepted = jobject({{"status", jstring("accepted")}});
  // Each argument has its own text, so two swapped parameters would show up in the checks below.
  const AgentCell u = updateCell(std::string("r"), std::vector<std::string>{"p"}, std::string("l"),
                                 std::string("pl"), std::string("g"), std::string("n"), cell);
  EXPECT_EQ(u.cellResponsibility, "r");
  EXPECT_EQ(u.cellOwnedPaths, (std::vector<std::string>{"p"}));
  EXPECT_EQ(u.cellLookahead, "l");
  EXPECT_EQ(u.cellPlan, "pl");
  EXPECT_EQ(u.cellPatchGoal, "g");
  EXPECT_EQ(u.cellNotes, "n");
  EXPECT_EQ(u.cellAttempts, cell.cellAttempts);
  EXPECT_EQ(u.cellAccepted, cell.cellAccepted);
  EXPECT_EQ(updateCell(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, cell),
            cell);
}

TEST(AcceleratorStateModel, ReplaceAgent) {
  const State s = twoSlotsOfOneIndex();
  // Appending instead of assigning also counts the calls: a cell updated twice would read "++".
  auto note = [](const AgentCell& c) {
    AgentCell out = c;
    out.cellNotes += "+";
    return out;
  };
  // Both slots of index 1 change; slot 2 keeps its cell.
  const State r = replaceAgent(1, "ed", note, s);
  EXPECT_EQ(r.stateSlots[0].slotAgents[0].second.cellNotes, "+");
  EXPECT_EQ(r.stateSlots[1].slotAgents[0].second.cellNotes, "");
  EXPECT_EQ(r.stateSlots[2].slotAgents[0].second.cellNotes, "+");
  EXPECT_EQ(r.stateAgents, s.stateAgents);
  EXPECT_EQ(r.stateCursorSlot, s.stateCursorSlot);

  // An agent the slot lacks gets a cell at the end of that slot only, and joins the agents.
  const State z = replaceAgent(2, "zed", note, s);
  EXPECT_EQ(z.stateAgents, (std::vector<std::string>{"ed", "zed"}));
  ASSERT_EQ(z.stateSlots[1].slotAgents.size(), 2u);
  EXPECT_EQ(z.stateSlots[1].slotAgents[1].first, "zed");
  // The new cell starts out empty and then goes through the function as well, hence "+" and not
  // "".
  EXPECT_EQ(z.stateSlots[1].slotAgents[1].second.cellNotes, "+");
  EXPECT_EQ(z.stateSlots[0].slotAgents.size(), 1u);

  // Every pair of a repeated name is updated.
  const State twice = makeState("t", "w", "q", "n", {"A", "A"}, 1, "");
  const State t = replaceAgent(1, "A", note, twice);
  EXPECT_EQ(t.stateSlots[0].slotAgents[0].second.cellNotes, "+");
  EXPECT_EQ(t.stateSlots[0].slotAgents[1].second.cellNotes, "+");

  // An unknown index changes no slot but still adds the name.
  const State u = replaceAgent(9, "new", note, s);
  EXPECT_EQ(u.stateSlots, s.stateSlots);
  EXPECT_EQ(u.stateAgents, (std::vector<std::string>{"ed", "new"}));
}

TEST(AcceleratorStateModel, RecordEquality) {
  AgentCell accepted = emptyCell();
  accepted.cellAccepted = jobject({{"status", jstring("accepted")}});
  EXPECT_NE(accepted, emptyCell());

  const State s = makeState("t", "w", "q", "n", {"ed"}, 2, "");
  State swapped = s;
  // The slots keep their indexes but change places, and that alone makes the states unequal.
  std::swap(swapped.stateSlots[0], swapped.stateSlots[1]);
  EXPECT_NE(s, swapped);
  EXPECT_FALSE(s == swapped);

  // Each call starts again from s, so the states differ only in the one attempt added and attempts
  // do not pile up between calls.
  auto withAttempt = [&](Json attempt) {
    return replaceAgent(1, "ed", [&](const AgentCell& c) {
      AgentCell out = c;
      out.cellAttempts.push_back(attempt);
      return out;
    }, s);
  };
  const State ab = withAttempt(jobject({{"a", jnumber(1)}, {"b", jnumber(2)}}));
  const State ba = withAttempt(jobject({{"b", jnumber(2)}, {"a", jnumber(1)}}));
  // JSON objects compare as ordered lists of members: the same pairs in another order are a
  // different value.
  EXPECT_NE(ab, ba);
  EXPECT_EQ(ab, withAttempt(jobject({{"a", jnumber(1)}, {"b", jnumber(2)}})));
}

TEST(AcceleratorStateTextForm, Records) {
  Slot negative{-1, "", "open", {}};
  const std::string slotForm = textForm(negative);
  EXPECT_EQ(slotForm, R"(Slot {slotIndex = -1, slotObjective = "", slotStatus = "open", slotAgents = []})");
  std::string at11;
  // The first argument is the precedence of the surrounding text, as in Haskell's showsPrec. At
  // 11, the level of a constructor argument, a record is put in parentheses.
  appendTextForm(11, negative, at11);
  EXPECT_EQ(at11, "(" + slotForm + ")");

  // Pairs and list elements are joined by a bare comma, record fields by a comma and a space.
  const Slot withAgents = emptySlot(1, {"ed", "edd"});
  const std::string form = textForm(withAgents);
  EXPECT_NE(form.find(R"(slotAgents = [("ed",AgentCell {cellResponsibility = )"), std::string::npos) << form;
  EXPECT_NE(form.find(R"(cellNotes = ""}),("edd",AgentCell {)"), std::string::npos) << form;
  EXPECT_NE(form.find("cellAttempts = [], cellAccepted = JNull, cellNotes"), std::string::npos) << form;

  AgentCell cell = emptyCell();
  // The literal is split because "\xA91" would be read as one longer hex escape. In the output, é
  // is code point 233, and the digit after it forces \& so that it does not read as \2331.
  cell.cellResponsibility = "\xC3\xA9" "1";
  // Character 14 is written \SO; with an H behind it, it would read as \SOH, another character, so
  // \& separates them here too.
  cell.cellPlan = "\x0EH";
  cell.cellNotes = "it's \"q\" \\ \n";
  cell.cellAccepted = jobject({{"n", jnumber(-2)}});
  const std::string cf = textForm(cell);
  EXPECT_EQ(cf,
            R"(AgentCell {cellResponsibility = "\233\&1", cellOwnedPaths = [], cellLookahead = "", )"
            R"(cellPlan = "\SO\&H", cellPatchGoal = "", cellAttempts = [], )"
            R"(cellAccepted = JObject [("n",JNumber (-2))], cellNotes = "it's \"q\" \\ \n"})");

  State s = makeState("t", "w", "q", "n", {}, 2, "");
  // A negative number as a record field stands bare, while the same kind of number inside JNumber
  // gets parentheses, as in JNumber (-2) above.
  s.stateCursorSlot = -4;
  const std::string sf = textForm(s);
  // rfind with start position 0 can only match at the beginning, so this is a prefix check.
  EXPECT_EQ(sf.rfind("State {stateFormat = \"QX_FORK_ACCELERATOR_V1\", ", 0), 0u);
  EXPECT_NE(sf.find("stateCursorSlot = -4, "), std::string::npos);
  EXPECT_NE(sf.find("stateSlots = [Slot {slotIndex = 1, "), std::string::npos);
  EXPECT_NE(sf.find("slotAgents = []},Slot {slotIndex = 2, "), std::string::npos);
  EXPECT_EQ(textFormList(std::vector<Slot>{}), "[]");
}

}  // namespace
}  // namespace accelerator
