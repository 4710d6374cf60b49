// The router frame and the agent dispatcher's word lists: every listed word has exactly one
// row, the lists relate as the agent needs, and the unknown-word answers are built right.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "frobbits/agent.hpp"
#include "frobbits/agent/forward.hpp"
#include "frobbits/agent/own_words.hpp"
#include "frobbits/catalog/render.hpp"
#include "frobbits/router/rows.hpp"
#include "frobbits/routes.hpp"

namespace frobbits {
namespace {

// Repeats collapse in the set, which is why callers compare its size with a declared count: a
// smaller size reveals a repeated word.
template <class C>
std::set<std::string> asSet(const C& words) {
  std::set<std::string> out;
  for (const auto& w : words) out.emplace(w);
  return out;
}

// Counts line ends, not lines, so a last line without its newline is not counted.
std::size_t lineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(RouterTable, EveryListedWordHasExactlyOneRowAndNoRowIsUnlisted) {
  const auto listed = asSet(commandList);
  EXPECT_EQ(listed.size(), kRouterWordCount) << "commandList repeats a word";
  // A multiset keeps repeats, so a word with two rows shows up as a count of 2 instead of
  // vanishing as it would in a set.
  std::multiset<std::string> rowWords;
  for (const auto& table : router::routerTables())
    for (const auto& row : table) rowWords.emplace(row.word);
  // The two loops check opposite directions: a listed word without a row fails in the first, and a
  // row whose word is not listed fails in the second.
  for (const auto& w : listed) EXPECT_EQ(rowWords.count(w), 1u) << w;
  for (const auto& w : rowWords) EXPECT_TRUE(listed.count(w)) << "row without a listed word: " << w;
  EXPECT_EQ(rowWords.size(), kRouterWordCount);
}

TEST(RouterTable, RowsWithAUsageTextAreExactlyThoseThatCanRefuseAShape) {
  for (const auto& table : router::routerTables())
    for (const auto& row : table) {
      // These four kinds can end in a usage answer. A kind outside them either accepts what it
      // gets or, like the alone-only shape, refuses by calling the word unknown, which needs no
      // usage text.
      const bool refuses = row.shape.kind == router::ShapeKind::Counts ||
                           row.shape.kind == router::ShapeKind::FixedAndText ||
                           row.shape.kind == router::ShapeKind::AtLeastAll ||
                           row.shape.kind == router::ShapeKind::AloneOrRefused;
      // Comparing the two booleans checks both directions at once: a refusing row without a text
      // fails, and so does a text on a row that would never show it.
      EXPECT_EQ(!row.usage.empty(), refuses) << row.word;
    }
}

// The command list must be exactly the agent's own words plus those forwarded words it also lists,
// with no word in both groups. That makes 27 + 86 = 113 listed words.
TEST(AgentLists, RelateAsTheDispatcherNeeds) {
  const auto commands = asSet(agentCommandList);
  const auto forwarded = asSet(agent::agentForwardedCommands);
  const auto routerWords = asSet(commandList);
  std::set<std::string> own;
  for (const auto& row : agent::agentOwnRows()) own.emplace(row.word);
  EXPECT_EQ(commands.size(), kAgentWordCount);
  EXPECT_EQ(forwarded.size(), agent::kForwardedCount);
  EXPECT_EQ(own.size(), 27u);
  std::size_t both = 0;
  // count on a set gives 0 or 1, so the sum is the size of the overlap.
  for (const auto& w : commands) both += forwarded.count(w);
  EXPECT_EQ(both, 86u);
  for (const auto& w : own) {
    EXPECT_TRUE(commands.count(w)) << w;
    EXPECT_FALSE(forwarded.count(w)) << w;
  }
  for (const auto& w : commands) EXPECT_TRUE(own.count(w) || forwarded.count(w)) << w;
  // A forwarded word is handed on to the router, so the router has to list it as well.
  for (const auto& w : forwarded) EXPECT_TRUE(routerWords.count(w)) << w;
  // These three are forwarded although the command list leaves them out. So the forwarded list is
  // not a subset of the command list, and the overlap above is smaller than kForwardedCount.
  for (const char* w : {"vadire-bounties", "challenge-accelerate-run", "bounty-leaderboard"}) {
    EXPECT_TRUE(forwarded.count(w)) << w;
    EXPECT_FALSE(commands.count(w)) << w;
  }
}

TEST(AgentHelp, HasThreeLinesAndListsEveryWordInOrder) {
  const std::string help = agentHelpText();
  EXPECT_EQ(lineCount(help), 3u);
  // rfind with start position 0 can match only at the very beginning, so a result of 0 means that
  // the text starts with this prefix.
  EXPECT_EQ(help.rfind("corvane-agent: frobbits work client (REPL enabled)\n"
                       "docs: frobbit.skein/projects/frobbit/notes/corvane-agent-stack.txt\n"
                       "usage: corvane-agent [repl|stack|setup|",
                       0),
            0u);
  EXPECT_TRUE(help.ends_with("|turn|--help|--list]\n"));
}

TEST(RouterHelp, HasTwentyLines) {
  const std::string help = catalog::helpText();
  EXPECT_EQ(lineCount(help), 20u);
  EXPECT_EQ(help.rfind("frobbits: asynchronous work environment", 0), 0u);
  EXPECT_TRUE(help.ends_with("\nusage: frobbits [see --list]\n"));
  EXPECT_NE(help.find("primary compile route: frobbits compile <agent>  (Veyrin build"), std::string::npos);
}

// Two rows need the empty separator \&. Character 233 followed by the digit 1 would otherwise read
// as 2331, and \SO followed by H would read as \SOH. Before the letter a, no separator is written.
// Bytes c3 a9 are the UTF-8 form of character 233, so escaping works on characters, not bytes.
TEST(ListDisplay, EscapesAsTheTextFormDoes) {
  const struct {
    std::vector<std::string> items;
    const char* shown;
  } cases[] = {
      {{}, "[]"},
      {{""}, "[\"\"]"},
      {{"a\"b", "c\\d"}, "[\"a\\\"b\",\"c\\\\d\"]"},
      {{"\t", "\x7f", "\xc3\xa9" "1", "\xc3\xa9" "a"}, "[\"\\t\",\"\\DEL\",\"\\233\\&1\",\"\\233a\"]"},
      {{"\x0eH", "\x01H"}, "[\"\\SO\\&H\",\"\\SOHH\"]"},
  };
  for (const auto& c : cases) EXPECT_EQ(listDisplay(c.items), c.shown);
}

TEST(UnknownAnswers, NameTheWordTheArgumentsAndTheHelp) {
  // The empty word leaves two blanks before the bracket, so it stays visible as an empty name. The
  // help text follows directly after the first line.
  EXPECT_EQ(routerUnknownAnswer("", {"x"}), "unknown frobbits option:  [\"x\"]\n" + catalog::helpText());
  EXPECT_EQ(agentUnknownAnswer("help", {}), "unknown corvane-agent option: help []\n" + agentHelpText());
  // Only an empty word alone opens a prompt; followed by words it is an unknown word.
  EXPECT_EQ(agentDispatchReplArgs({"", "x"}), agentUnknownAnswer("", {"x"}));
  // The exact match respects case and takes no trimming or prefixes.
  for (const char* w : {"ACADEMY", "academy ", "acad", "Repl"})
    EXPECT_EQ(go(w, {"a"}), routerUnknownAnswer(w, {"a"})) << w;
  // workboard-assign is a router word, but the agent neither owns nor forwards it; its own word
  // for that service is assign. The others fail on missing dashes or on letter case, or are simply
  // not words.
  for (const char* w : {"help", "version", "exit", "quit", "workboard-assign", "Repl", "EFFECTS-RING-CHECK"})
    EXPECT_EQ(agentGo(w, {}), agentUnknownAnswer(w, {})) << w;
}

// Both words have rows, yet extra arguments bring the unknown-word answer instead of a usage text,
// in the router as well as in the agent.
TEST(AloneOnlyWords, WithArgumentsAreUnknownToBothDispatchers) {
  for (const char* w : {"cog-quarn-echo-pipeline", "cog-workboard-dispatch"}) {
    EXPECT_EQ(go(w, {"x"}), routerUnknownAnswer(w, {"x"})) << w;
    EXPECT_EQ(agentGo(w, {"x"}), agentUnknownAnswer(w, {"x"})) << w;
  }
}

// ASSERT works only in functions that return void, so a missing word is recorded with EXPECT and
// an empty static row is returned. The caller can then read the reference without dereferencing
// null.
const router::Row& routerRow(std::string_view word) {
  const router::Row* row = router::findRow(router::routerTables(), word);
  EXPECT_NE(row, nullptr) << word;
  static const router::Row none{};
  return row ? *row : none;
}

// Words that are aliases run one service, so binding the service once binds every word of it.
TEST(RouterRows, AliasesShareOneBinding) {
  const std::vector<std::vector<const char*>> routerGroups = {
      {"agent-create", "agent-enrol"},    {"agent-delete", "agent-destroy"},
      {"evolution-run", "evolution-step"}, {"cog-memory-query", "memory-query"},
      {"init", "environment-setup", "setup"},
  };
  // Each alias is compared with the first word of its group, which is enough to show that the
  // whole group is equal.
  for (const auto& group : routerGroups)
    for (const char* w : group) EXPECT_EQ(routerRow(w).run, routerRow(group[0]).run) << w << " vs " << group[0];
  // The agent's own words that call a router service under another word.
  const std::span<const router::Row> own[] = {agent::agentOwnRows()};
  const struct {
    const char* agentWord;
    const char* routerWord;
  } shared[] = {
      {"assign", "workboard-assign"},          {"auto-assign", "workboard-auto-assign"},
      {"realize", "workboard-realize"},        {"workboard-realize", "workboard-realize"},
      {"dispatch", "workboard-realize-batch"}, {"workboard-realize-batch", "workboard-realize-batch"},
      {"quarn-dispatch", "workboard-dispatch"}, {"workboard-dispatch", "workboard-dispatch"},
      {"environment-setup", "environment-setup"}, {"init", "environment-setup"}, {"setup", "environment-setup"},
  };
  for (const auto& s : shared) {
    // findRow searches a list of tables, so the agent's single table is wrapped in a one-element
    // array.
    const router::Row* row = router::findRow(own, s.agentWord);
    // This one has to be ASSERT, since the next line dereferences row.
    ASSERT_NE(row, nullptr) << s.agentWord;
    EXPECT_EQ(row->run, routerRow(s.routerWord).run) << s.agentWord << " vs " << s.routerWord;
  }
}

// Shapes are taken from the real router rows, so a row given the wrong fixed count fails here. For
// workflow-replan the first two words stay fixed, and "stage", "broke", "twice" become the third.
// The lone empty word of academy-teachers counts as a given argument.
TEST(RouterRows, TextRowsJoinTheirTailAndTheOthersDoNot) {
  const struct {
    const char* word;
    router::Args rest;
    router::Args passed;
  } cases[] = {
      {"academy-teaching-direct", {"s1", "ann", "please", "fix", "it"}, {"s1", "ann", "please fix it"}},
      {"academy-teaching-steer", {"s1", "ann", "x", "", "y"}, {"s1", "ann", "x  y"}},
      {"academy-teaching-start", {"t", "sp", "me", "go", "on"}, {"t", "sp", "me", "go on"}},
      {"academy-teaching-start-direct", {"t", "sp", "me", " g "}, {"t", "sp", "me", " g "}},
      {"workflow-replan", {"w1", "m1", "stage", "broke", "twice"}, {"w1", "m1", "stage broke twice"}},
      {"workflow-revise", {"w", "s", "m", "r1", "r2"}, {"w", "s", "m", "r1 r2"}},
      {"museum-study", {"ex", "ann"}, {"ex", "ann"}},
      {"academy-teachers", {""}, {""}},
      {"quarn", {"submit-job", "hello there", ""}, {"submit-job", "hello there", ""}},
  };
  for (const auto& c : cases) {
    const router::Fitted f = router::applyShape(routerRow(c.word).shape, c.rest);
    EXPECT_EQ(f.fit, router::Fit::Run) << c.word;
    EXPECT_EQ(f.args, c.passed) << c.word;
  }
  // workflow-reassign has no text tail: a list of four words is refused, not joined.
  EXPECT_EQ(router::applyShape(routerRow("workflow-reassign").shape, {"w", "s", "m", "r"}).fit, router::Fit::Usage);
}

}  // namespace
}  // namespace frobbits
