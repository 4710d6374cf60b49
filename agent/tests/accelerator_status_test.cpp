/*
 * Pins the text report of a state and the helpers that judge its cells. renderStatus prints three
 * heading lines, then the chosen slots with one line for each agent, and the path collisions below
 * them. acceptedStatus, latestAttemptStatus and detectPathCollisions are also tested directly,
 * with tables for the odd JSON values that a cell may hold. cellWith and fixture build the inputs.
 */
#include "accelerator/status.hpp"

#include <gtest/gtest.h>

namespace accelerator {
namespace {

// Fields without a parameter, such as the plan and the notes, keep their emptyCell values.
AgentCell cellWith(Json accepted, std::vector<Json> attempts = {}, std::vector<std::string> paths = {},
                   std::string responsibility = "") {
  AgentCell c = emptyCell();
  c.cellAccepted = std::move(accepted);
  c.cellAttempts = std::move(attempts);
  c.cellOwnedPaths = std::move(paths);
  c.cellResponsibility = std::move(responsibility);
  return c;
}

// The three names are prefixes of one another, so matching by prefix would mix up their lines. ed
// shares one path with eddy and the other with edd, which gives two collisions.
State fixture() {
  State s = makeState("t", "w", "q", "n", {"ed", "edd", "eddy"}, 1, "ship it");
  Slot& slot = s.stateSlots[0];
  slot.slotObjective = "fix";
  slot.slotAgents = {
      {"ed", cellWith(jobject({}), {}, {"src/A.hs", "src/B.hs"}, "core")},
      {"edd", cellWith(jobject({{"status", jstring("skipped")}}), {}, {"src/B.hs"}, "docs")},
      {"eddy", cellWith(jnull(), {jobject({{"status", jstring("failed")}}), jstring("x")}, {"src/A.hs"}, "tests")},
  };
  return s;
}

TEST(AcceleratorStatus, ReportOfTheFixture) {
  // eddy shows attempts=2 but latest=none: only the last attempt is looked at, and it is a string,
  // not an object with a status.
  EXPECT_EQ(renderStatus(false, fixture()),
            "w/q accelerator n current=1\n"
            "format: QX_FORK_ACCELERATOR_V1\n"
            "objective: ship it\n"
            "slot 1: open fix\n"
            "  ed: accepted; attempts=0; latest=none; responsibility=core\n"
            "  edd: skipped; attempts=0; latest=none; responsibility=docs\n"
            "  eddy: open; attempts=2; latest=none; responsibility=tests\n"
            "  collision: src/A.hs -> ed, eddy\n"
            "  collision: src/B.hs -> ed, edd\n");
}

TEST(AcceleratorStatus, SlotSelection) {
  State none = fixture();
  none.stateSlots.clear();
  const std::string head = "w/q accelerator n current=1\nformat: QX_FORK_ACCELERATOR_V1\nobjective: ship it\n";
  EXPECT_EQ(renderStatus(true, none), head);
  State missing = fixture();
  // A cursor that matches no slot is no error; the report stops after the heading.
  missing.stateCursorSlot = 4;
  EXPECT_EQ(renderStatus(false, missing), "w/q accelerator n current=4\nformat: QX_FORK_ACCELERATOR_V1\nobjective: ship it\n");

  State twice = makeState("t", "w", "q", "n", {}, 2, "");
  twice.stateSlots[1].slotIndex = 1;
  twice.stateSlots[0].slotObjective = "first";
  twice.stateSlots[1].slotObjective = "second";
  twice.stateSlots[1].slotStatus = "";
  // With false, only the first slot whose index equals the cursor is shown, even if another has
  // the same index; true lists both.
  const std::string oneSlot = renderStatus(false, twice);
  EXPECT_NE(oneSlot.find("slot 1: open first\n"), std::string::npos);
  EXPECT_EQ(oneSlot.find("second"), std::string::npos);
  const std::string both = renderStatus(true, twice);
  // The empty status leaves its two surrounding spaces in place.
  EXPECT_NE(both.find("slot 1: open first\nslot 1:  second\n"), std::string::npos) << both;
  EXPECT_EQ(both.substr(both.size() - 2), "d\n");
}

TEST(AcceleratorStatus, AcceptedAndLatestTables) {
  struct Accepted {
    Json value;
    std::string text;
    bool ready;
  };
  // Anything but an object counts as open. An object without a text status counts as accepted,
  // while any other text is shown as it stands but is ready only if it is exactly "accepted" or
  // "skipped". Of two status members the first decides, hence "done".
  const Accepted accepted[] = {
      {jnull(), "open", false},
      {jbool(true), "open", false},
      {jstring("accepted"), "open", false},
      {jarray({}), "open", false},
      {jobject({}), "accepted", true},
      {jobject({{"status", jnumber(1)}}), "accepted", true},
      {jobject({{"status", jstring("skipped")}}), "skipped", true},
      {jobject({{"status", jstring("accepted")}}), "accepted", true},
      {jobject({{"status", jstring("open")}}), "open", false},
      {jobject({{"status", jstring("Accepted")}}), "Accepted", false},
      {jobject({{"status", jstring("done")}, {"status", jstring("accepted")}}), "done", false},
  };
  for (const auto& c : accepted) {
    const AgentCell cell = cellWith(c.value);
    EXPECT_EQ(acceptedStatus(cell), c.text) << textForm(c.value);
    EXPECT_EQ(acceptedOrSkipped(cell), c.ready) << textForm(c.value);
  }
  struct Latest {
    std::vector<Json> attempts;
    std::string text;
  };
  // The last attempt alone decides: "none" if it is missing or not an object, "unknown" if its
  // status is not text.
  const Latest latest[] = {
      {{}, "none"},
      {{jobject({{"status", jstring("failed")}}), jstring("x")}, "none"},
      {{jobject({})}, "unknown"},
      {{jobject({{"status", jnumber(2)}})}, "unknown"},
      {{jstring("x"), jobject({{"status", jstring("draft")}})}, "draft"},
  };
  for (const auto& c : latest) EXPECT_EQ(latestAttemptStatus(cellWith(jnull(), c.attempts)), c.text);
  // A slot without agents is ready, since no cell holds it back.
  EXPECT_TRUE(slotReady(emptySlot(1, {})));
  EXPECT_FALSE(slotReady(fixture().stateSlots[0]));
}

TEST(AcceleratorStatus, PathCollisions) {
  Slot slot = emptySlot(1, {});
  slot.slotAgents = {
      {"a", cellWith(jnull(), {}, {"b", "a", "a", "Src", "x/"})},
      {"b", cellWith(jnull(), {}, {"a", "b", "src", "x"})},
      {"a", cellWith(jnull(), {}, {"z", "a", "\xC3\xA9"})},
      {"c", cellWith(jnull(), {}, {"z", "a", "e"})},
  };
  // The first cell lists path a twice but counts once, while the second cell named "a" is an owner
  // of its own: a, b, a, c. Src and src differ, and so do x/ and x. Paths come out sorted, owners
  // in cell order.
  const std::vector<PathCollision> expected = {
      {"a", {"a", "b", "a", "c"}},
      {"b", {"a", "b"}},
      {"z", {"a", "c"}},
  };
  EXPECT_EQ(detectPathCollisions(slot), expected);
  EXPECT_EQ(renderCollision(expected[0]), "  collision: a -> a, b, a, c");
  // Code-point order: "é" sorts after every ASCII path.
  slot.slotAgents[1].second.cellOwnedPaths.push_back("\xC3\xA9");
  // Comparing bytes as signed chars would make 0xC3 negative and put this path first.
  EXPECT_EQ(detectPathCollisions(slot).back().first, "\xC3\xA9");
}

}  // namespace
}  // namespace accelerator
