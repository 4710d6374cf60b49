// The interactive prompts of corvane-agent and frobbits, driven through standard input (not a
// terminal, so lines are read plainly and each prompt text is written before its line).
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Feeds whole sessions to the two prompts and compares the transcript, in which the typed lines do
// not appear, so a prompt is followed directly by its answer. The greeting and prompt constants
// are joined into the expected text, and count finds answers in the middle of long output. The
// agent and router tests cover the same ground: the built-in words, nesting, end of input, and the
// handing of other lines to the program's normal command handling.
const std::string kAgentGreeting =
    "corvane-agent - frobbits work client\ntype 'help' for commands, 'quit' to leave.\n\n";
const std::string kAgentPrompt = "corvane-agent> ";
const std::string kRouterGreeting = "frobbits world - type 'help' for commands, 'quit' to leave. (gear monitor on)\n";
const std::string kRouterPrompt = "frobbits> ";

// Counts occurrences that do not overlap, as the search goes on behind each match. The part must
// not be empty, or the position would never advance.
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST(AgentPrompt, GreetsHelpsAndCloses) {
  World world;
  const auto r = world.run("corvane-agent", {"repl"}, {}, "help\nversion\nquit\n");
  EXPECT_EQ(r.status, 0);
  // A reverse search limited to position 0 can match only at the start, so this is a prefix test
  // that need not spell out the whole help text.
  ASSERT_EQ(r.out.rfind(kAgentGreeting + kAgentPrompt + "corvane-agent repl commands:\n", 0), 0u) << r.out;
  EXPECT_TRUE(r.out.ends_with("  quit / exit        leave repl\n\n" + kAgentPrompt +
                              "corvane-agent 0.1.0.0 (frobbits-backed)\n" + kAgentPrompt +
                              "corvane-agent repl closed\n"))
      << r.out;
  // Line feeds in order: 3 in the greeting, 44 help lines, the blank line after them, the version
  // and the closing line, 50 in all. A new help line changes the 44.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3 + 44 + 1 + 1 + 1);
  EXPECT_EQ(r.err, "");
}

TEST(AgentPrompt, NestsAndEndsAtEndOfInput) {
  World world;
  const auto r = world.run("corvane-agent", {"repl", "ignored"}, {}, "repl\n");
  // The end of input closes the inner prompt, and the outer one then prompts once more and meets
  // the same end. This closing line lacks the program's name, unlike the one after quit.
  EXPECT_EQ(r.out, kAgentGreeting + kAgentPrompt + kAgentGreeting + kAgentPrompt + "repl closed\n" + kAgentPrompt +
                       "repl closed\n");
}

TEST(AgentPrompt, SendsOtherLinesToTheDispatcherAndGoesOn) {
  World world;
  // The empty and the blank line give nothing but a new prompt, hence three prompts in a row
  // below. "quit now" does not leave and "help assign" is not the built-in help: those words count
  // only when they stand alone.
  const auto r = world.run("corvane-agent", {"repl"}, {}, "\n   \nquit now\nVersion\nhelp assign\n   --list   extra\nexit\n");
  EXPECT_EQ(r.out.rfind(kAgentGreeting + kAgentPrompt + kAgentPrompt + kAgentPrompt +
                            "unknown corvane-agent option: quit [\"now\"]\ncorvane-agent: frobbits work client",
                        0),
            0u)
      << r.out;
  EXPECT_EQ(count(r.out, "unknown corvane-agent option: Version []\n"), 1u);
  EXPECT_EQ(count(r.out, "unknown corvane-agent option: help [\"assign\"]\n"), 1u);
  // Outer and repeated blanks are dropped and the extra word is ignored, so this line prints the
  // command list.
  EXPECT_EQ(count(r.out, kAgentPrompt + "[\"repl\",\"stack\","), 1u);
  EXPECT_TRUE(r.out.ends_with(",\"--list\"]\n" + kAgentPrompt + "corvane-agent repl closed\n")) << r.out;
}

TEST(RouterPrompt, GreetsHelpsAndCloses) {
  World world;
  const auto r = world.run("frobbits", {}, {}, "help\nversion\nquit\n");
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.out.rfind(kRouterGreeting + kRouterPrompt + "frobbits repl commands:\n  stack\n", 0), 0u) << r.out;
  // The help leaves out repl, although the prompt accepts it, as the nesting test below shows.
  EXPECT_EQ(r.out.find("\n  repl\n"), std::string::npos);
  EXPECT_TRUE(r.out.ends_with("\n  --list\n  version\n  quit\n\n" + kRouterPrompt + "frobbits 0.1.0.0\n" +
                              kRouterPrompt + "frobbits repl closed\n"))
      << r.out;
  // Line feeds in order: 1 in the greeting, 145 help lines, the blank line after them, the version
  // and the closing line.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 145 + 1 + 1 + 1);
}

TEST(RouterPrompt, OpensForAnEmptyWordAndForReplWithAnyWords) {
  World world;
  EXPECT_EQ(world.run("frobbits", {""}, {}, "quit\n").out, kRouterGreeting + kRouterPrompt + "frobbits repl closed\n");
  EXPECT_EQ(world.run("frobbits", {}, {}, "").out, kRouterGreeting + kRouterPrompt + "repl closed\n");
  // The quit closes only the inner prompt. The outer one prompts again, finds no more input and
  // closes with the shorter line.
  const auto nested = world.run("frobbits", {}, {}, "repl extra\nquit\n");
  EXPECT_EQ(nested.out, kRouterGreeting + kRouterPrompt + kRouterGreeting + kRouterPrompt + "frobbits repl closed\n" +
                            kRouterPrompt + "repl closed\n");
  EXPECT_EQ(world.run("frobbits", {"repl", "x"}, {}, "exit\n").out,
            kRouterGreeting + kRouterPrompt + "frobbits repl closed\n");
}

TEST(RouterPrompt, AnswersOtherLinesThroughTheRouter) {
  World world;
  // "monitor" needs its second word to be a prompt command and "QUIT" has the wrong case, so both
  // go to the router as unknown options, and the session goes on.
  const auto r = world.run("frobbits", {}, {}, "monitor\nQUIT\n  monitor   off  \nacademy-exam x\nquit\n");
  EXPECT_EQ(r.out.rfind(kRouterGreeting + kRouterPrompt + "unknown frobbits option: monitor []\nfrobbits: ", 0), 0u)
      << r.out;
  EXPECT_EQ(count(r.out, "unknown frobbits option: QUIT []\n"), 1u);
  // One unbroken string proves that the three answers follow each other with nothing printed
  // between them.
  EXPECT_EQ(count(r.out, kRouterPrompt + "gear monitor off\n" + kRouterPrompt +
                             "academy-exam expects <operator> <exam-id>\n" + kRouterPrompt + "frobbits repl closed\n"),
            1u)
      << r.out;
}

}  // namespace
}  // namespace corvane::e2e
