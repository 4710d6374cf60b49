/*
 * Checks that an accelerator state survives the trip to JSON text and back, and pins the exact
 * text and the error messages on the way. saveState and stateFileText write a State; readStateFile
 * and parseStateText return a result that holds either a State or an error string, so ok() is
 * asserted before the value is used. Tests that touch the disk create a ScratchWorld first, and
 * relative paths such as s.json then resolve inside it.
 */
#include "accelerator/state_file.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "accelerator/state_decode.hpp"
#include "corvane/core/files.hpp"
#include "scratch_world.hpp"

namespace accelerator {
namespace {

using frobbits::testing::ScratchWorld;

// Key order is part of the expectation: slots and agent cells list their keys alphabetically,
// while the top level has its own fixed order starting with format. Empty arrays stay on one line,
// and the text ends with one newline after the last brace.
const char* const kQxc1 = R"({
  "format": "QX_FORK_ACCELERATOR_V1",
  "name": "qxc1",
  "wemble": "tovanic",
  "quessel": "core",
  "created_at": "",
  "updated_at": "",
  "cursor": {
    "slot": 1
  },
  "agents": [
    "ed"
  ],
  "global_objective": "",
  "rules": [
    "Each agent keeps a distinct responsibility track."
  ],
  "slots": [
    {
      "agents": {
        "ed": {
          "accepted": null,
          "attempts": [],
          "lookahead": "",
          "notes": "",
          "owned_paths": [],
          "patch_goal": "",
          "plan": "",
          "responsibility": ""
        }
      },
      "index": 1,
      "objective": "",
      "status": "open"
    }
  ]
}
)";

// makeState fills in five default rules, so they are replaced here by the single rule that kQxc1
// holds.
State qxc1() {
  State s = makeState("", "tovanic", "core", "qxc1", {"ed"}, 1, "");
  s.stateRules = {"Each agent keeps a distinct responsibility track."};
  return s;
}

TEST(AcceleratorStateFile, SavesTheExampleByteForByte) {
  ScratchWorld world;
  const std::string path = statePath("root", "tovanic", "core", "qxc1");
  EXPECT_EQ(path, "root/brannock/accelerators/tovanic/core/qxc1.json");
  // The test creates none of the parent directories of this path; saveState has to make them.
  saveState(path, qxc1());
  auto text = corvane::files::readFile(path);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, kQxc1);
  // A longer old file leaves no trace.
  world.write("long.json", std::string(5000, 'x'));
  // The old content is 5000 bytes, more than kQxc1, so writing without truncation would leave a
  // tail of x after the closing brace.
  saveState("long.json", qxc1());
  EXPECT_EQ(*corvane::files::readFile("long.json"), kQxc1);
  auto back = readStateFile(path);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, qxc1());
}

// Each text breaks one or more rules, and the message shows which check comes first: JSON syntax,
// top-level object, format, cursor, then the slots in order with their agents.
TEST(AcceleratorStateFile, ReadMessages) {
  ScratchWorld world;
  const std::string cursor = R"("cursor":{"slot":1})";
  // Ends in a comma on purpose: each case appends its remaining members and the closing brace.
  const std::string head = R"({"format":"QX_FORK_ACCELERATOR_V1",)" + cursor + ",";
  struct Case {
    std::string text;
    std::string message;
  };
  // A repeated key counts by its first value, so format 1 followed by the right string is "not a
  // string". A fractional number such as 1.5 already fails as JSON. With agents a, b and c, where
  // b and c are both wrong, only b is named.
  const Case cases[] = {
      {"", "invalid json"},
      {"{} {}", "invalid json"},
      {R"({"format":"QX_FORK_ACCELERATOR_V1","cursor":{"slot":1.5},"slots":[]})", "invalid json"},
      {"[]", "accelerator is not an object"},
      {"{}", "missing key: format"},
      {R"({"format":1,"format":"QX_FORK_ACCELERATOR_V1"})", "format is not a string"},
      {R"({"format":"qx_fork_accelerator_v1"})", "invalid accelerator format: qx_fork_accelerator_v1"},
      {R"({"format":" QX_FORK_ACCELERATOR_V1"})", "invalid accelerator format:  QX_FORK_ACCELERATOR_V1"},
      {R"({"format":"X"})", "invalid accelerator format: X"},
      {R"({"format":"QX_FORK_ACCELERATOR_V1"})", "missing key: cursor"},
      {R"({"format":"QX_FORK_ACCELERATOR_V1","cursor":null})", "cursor is not an object"},
      {R"({"format":"QX_FORK_ACCELERATOR_V1","cursor":[]})", "cursor is not an object"},
      {R"({"format":"QX_FORK_ACCELERATOR_V1","cursor":{}})", "missing key: slot"},
      {R"({"format":"QX_FORK_ACCELERATOR_V1","cursor":{"slot":"1"}})", "slot is not a number"},
      {head + R"("slots":null})", "slots is not an array"},
      {head + R"("name":"x"})", "missing key: slots"},
      {head + R"("slots":[3]})", "slot is not an object"},
      {head + R"("slots":[{}]})", "missing key: agents"},
      {head + R"("slots":[{"agents":[]}]})", "agents is not an object"},
      {head + R"("slots":[{"agents":{"ed":null}}]})", "agent ed is not an object"},
      {head + R"("slots":[{"agents":{"a":{},"b":1,"c":2}}]})", "agent b is not an object"},
      {head + R"("slots":[{"agents":{"ed":1}},2]})", "agent ed is not an object"},
      {head + R"("slots":[{},{"agents":{"ed":1}}]})", "missing key: agents"},
  };
  for (const auto& c : cases) {
    world.write("s.json", c.text);
    auto r = readStateFile("s.json");
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
  world.mkdir("dir.json");
  // A directory gets the same message as an absent file, and the path is echoed as it was given,
  // "./" included.
  EXPECT_EQ(readStateFile("dir.json").error(), "missing accelerator state: dir.json");
  EXPECT_EQ(readStateFile("./none/x.json").error(), "missing accelerator state: ./none/x.json");
}

TEST(AcceleratorStateFile, DefaultsAndUnknownMembers) {
  // Only format, cursor and slots are strict. Elsewhere a value of the wrong type falls back to
  // its default, as name 5 becomes "", and wrong elements are dropped from string lists, as
  // ["a",1,"b"] becomes a, b. The repeated "ed" must give two cells.
  const std::string text = "\r\n  " R"({"format":"QX_FORK_ACCELERATOR_V1","name":5,"agents":["a",1,"b"],)"
                           R"("rules":"r","cursor":{"slot":-3,"x":1},"extra":{"deep":[1]},)"
                           R"("slots":[{"agents":{"ed":{"accepted":false,"owned_paths":["p",null],"attempts":{}},)"
                           R"("ed":{"zz":1}}},{"agents":{}, "index":"2"}]})" "\r\n";
  auto r = parseStateText(text);
  ASSERT_TRUE(r.ok()) << r.error();
  const State& s = *r;
  EXPECT_EQ(s.stateName, "");
  EXPECT_EQ(s.stateAgents, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(s.stateRules.empty());
  EXPECT_EQ(s.stateCursorSlot, -3);
  ASSERT_EQ(s.stateSlots.size(), 2u);
  EXPECT_EQ(s.stateSlots[0].slotIndex, 0);
  EXPECT_EQ(s.stateSlots[0].slotStatus, "");
  ASSERT_EQ(s.stateSlots[0].slotAgents.size(), 2u);
  EXPECT_EQ(s.stateSlots[0].slotAgents[0].second.cellAccepted, jbool(false));
  EXPECT_EQ(s.stateSlots[0].slotAgents[0].second.cellOwnedPaths, (std::vector<std::string>{"p"}));
  EXPECT_TRUE(s.stateSlots[0].slotAgents[0].second.cellAttempts.empty());
  EXPECT_EQ(s.stateSlots[0].slotAgents[1].second, emptyCell());
  EXPECT_EQ(s.stateSlots[1].slotIndex, 0);
  EXPECT_TRUE(s.stateSlots[1].slotAgents.empty());
  // Unknown members vanish on the next save.
  const std::string saved = stateFileText(s);
  EXPECT_EQ(saved.find("extra"), std::string::npos);
  EXPECT_EQ(saved.find("zz"), std::string::npos);
  EXPECT_EQ(saved.find("\"x\""), std::string::npos);
}

TEST(AcceleratorStateFile, SaveThenReadGivesAnEqualState) {
  ScratchWorld world;
  State s = makeState("2026-12-27T07:00:00Z", "w\"\\", "q\t", "n\n\r", {"ed", "ed", "zed"}, 3, "\x01\x1F\x7F\xC3\xA9");
  // The smallest 64-bit value has no positive counterpart, so a reader that parses the digits
  // first and negates afterwards would overflow.
  s.stateCursorSlot = std::numeric_limits<std::int64_t>::min();
  s.stateSlots[1].slotIndex = -7;
  // These bytes are not valid UTF-8, yet they must come back unchanged.
  s.stateSlots[0].slotObjective = "\xED\xA0\xBD lone surrogate";
  s.stateSlots[0].slotAgents[0].second.cellAttempts = {
      jobject({{"status", jstring("failed")}, {"n", jnumber(-1)}, {"deep", jarray({jobject({{"k", jarray({})}})})}}),
      jstring("x"), jnull()};
  // Both members named "a" must survive, in this order; a map keyed by name would lose one.
  s.stateSlots[0].slotAgents[1].second.cellAccepted = jobject({{"a", jobject({})}, {"a", jbool(true)}});
  s.stateSlots[2].slotAgents[2].second.cellOwnedPaths = {"src/", ""};
  saveState("a/b/c/state.json", s);
  auto back = readStateFile("a/b/c/state.json");
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(*back, s);

  State other = s;
  other.stateFormat = "OTHER";
  // Saving does not check the format; the refusal comes on reading.
  saveState("other.json", other);
  EXPECT_EQ(readStateFile("other.json").error(), "invalid accelerator format: OTHER");
}

}  // namespace
}  // namespace accelerator
