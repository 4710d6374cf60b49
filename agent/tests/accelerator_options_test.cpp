/*
 * Covers splitting command words into positional words and named options, the accessors that read
 * them, and the text packet rendered for an agent in a slot. An option opens at a word that starts
 * with two dashes and takes the words after it up to the next such word. The accessors differ in
 * how they treat an absent option, one without words and one with an empty word. The packet test
 * fills one track by hand and compares the full text, refusals included.
 */
#include "accelerator/options.hpp"

#include <gtest/gtest.h>

#include "accelerator/error.hpp"
#include "accelerator/packet.hpp"
#include "scratch_world.hpp"

namespace accelerator {
namespace {

using frobbits::testing::ScratchWorld;
using Words = std::vector<std::string>;

TEST(AcceleratorOptions, Grammar) {
  const Options o = parseOptions({"a", "b", "--x", "1", "2", "c", "--y"});
  EXPECT_EQ(o.optionsPositional, (Words{"a", "b"}));
  ASSERT_EQ(o.optionsNamed.size(), 2u);
  EXPECT_EQ(o.optionsNamed[0], (std::pair<std::string, Words>{"--x", {"1", "2", "c"}}));
  EXPECT_EQ(o.optionsNamed[1], (std::pair<std::string, Words>{"--y", {}}));
  const Options empty = parseOptions({});
  EXPECT_TRUE(empty.optionsPositional.empty());
  EXPECT_TRUE(empty.optionsNamed.empty());
  // A bare -- opens an option like any other, -5 has a single dash and stays a value, and --a=b is
  // not split at the equals sign.
  const Options lead = parseOptions({"--", "x", "-5", "", "--a=b"});
  EXPECT_TRUE(lead.optionsPositional.empty());
  EXPECT_EQ(lead.optionsNamed[0], (std::pair<std::string, Words>{"--", {"x", "-5", ""}}));
  EXPECT_EQ(lead.optionsNamed[1].first, "--a=b");
}

TEST(AcceleratorOptions, Accessors) {
  const Options o = parseOptions({"--force", "yes", "--status", "--status", "s", "--agents", "a", "b", "--agents", "c",
                                  "--skip", "--paths", ""});
  EXPECT_FALSE(optionFlag("--force", o));
  EXPECT_TRUE(optionFlag("--skip", o));
  EXPECT_FALSE(optionFlag("--none", o));
  // The first of the two --status entries decides. It has no words, so the later s is ignored and
  // the default below applies.
  EXPECT_EQ(optionValue("--status", o), std::nullopt);
  EXPECT_EQ(optionText("--status", o), "");
  EXPECT_EQ(optionTextDefault("draft", "--status", o), "draft");
  EXPECT_EQ(optionTextDefault("draft", "--force", o), "yes");
  EXPECT_EQ(optionMaybeText("--force", o), "yes");
  // Here too the first entry wins, and c is not merged in. The fallback z serves an option without
  // words.
  EXPECT_EQ(optionMany("--agents", o, {"z"}), (Words{"a", "b"}));
  EXPECT_EQ(optionMany("--skip", o, {"z"}), (Words{"z"}));
  // An empty word still counts as a given value and yields an empty list, unlike an option with no
  // word at all.
  EXPECT_EQ(optionMaybePaths("--paths", o), Words{});
  EXPECT_EQ(optionMaybePaths("--skip", o), std::nullopt);
  // Backslashes become slashes, blanks are trimmed, empty parts and repeats dropped. The order is
  // by byte, so B precedes a, and a-b precedes a/b.
  EXPECT_EQ(parsePaths(" b\\x , ,a,, b/x,B,a-b,a/b"), (Words{"B", "a", "a-b", "a/b", "b/x"}));
}

TEST(AcceleratorOptions, TextOrFile) {
  ScratchWorld world;
  world.write("F", "  text\nmore \n");
  // An inline value wins even when empty, so the missing file is not read; reading it would throw,
  // as the last check shows.
  EXPECT_EQ(optionTextIO("--objective", parseOptions({"--objective", "", "--objective-file", "missing"})), "");
  EXPECT_EQ(optionTextIO("--objective", parseOptions({"--objective", " raw ", "--objective-file", "F"})), " raw ");
  // Text from the file loses its outer white space but keeps the inner line break, while the
  // inline value above keeps its blanks.
  EXPECT_EQ(optionTextIO("--objective", parseOptions({"--objective", "--objective-file", "F"})), "text\nmore");
  EXPECT_EQ(optionMaybeTextIO("--note", parseOptions({"--note-file"})), std::nullopt);
  EXPECT_EQ(optionTextIO("--note", parseOptions({})), "");
  EXPECT_THROW((void)optionTextIO("--note", parseOptions({"--note-file", "missing"})), AcceleratorError);
}

TEST(AcceleratorPacket, LinesAndRefusals) {
  State s = makeState("t", "w", "q", "n", {"ed"}, 2, "");
  s.stateSlots[1].slotObjective = "obj";
  AgentCell& c = s.stateSlots[1].slotAgents[0].second;
  c.cellResponsibility = "r";
  c.cellOwnedPaths = {"a", "b", "c"};
  c.cellPatchGoal = "g";
  c.cellPlan = "p";
  c.cellLookahead = "l";
  c.cellNotes = "x\ny";
  EXPECT_EQ(renderPacket(2, "ed", s),
            "w/q n slot 2 agent ed\nobjective: obj\nresponsibility: r\nowned paths: a, b, c\npatch goal: g\n"
            "plan: p\nlookahead: l\nnotes: x\ny\n");
  EXPECT_EQ(renderPacket(1, "ed", s),
            "w/q n slot 1 agent ed\nobjective: \nresponsibility: \nowned paths: \npatch goal: \nplan: \n"
            "lookahead: \nnotes: \n");
  EXPECT_EQ(renderPacket(-3, "ed", s), "unknown slot: -3");
  EXPECT_EQ(renderPacket(2, "X", s), "agent X is not active in slot 2");
  EXPECT_EQ(renderPacket(2, "Ed", s), "agent Ed is not active in slot 2");
  // Of two slots with one index, and of two tracks with one name, the first counts.
  s.stateSlots[0].slotIndex = 2;
  // The cell reference points into the other slot's list, so growing this list leaves it valid.
  // The new track has filled fields, so picking it by mistake would show.
  s.stateSlots[0].slotAgents.push_back({"ed", c});
  const std::string first = renderPacket(2, "ed", s);
  EXPECT_NE(first.find("objective: \nresponsibility: \n"), std::string::npos);
}

}  // namespace
}  // namespace accelerator
