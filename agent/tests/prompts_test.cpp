// The agent prompt and the router prompt: their words, help texts, completion and the lines
// their handlers answer themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "corvane/core/words.hpp"
#include "frobbits/agent.hpp"
#include "frobbits/catalog/render.hpp"
#include "frobbits/routes.hpp"
#include "sabrel/sabrel.hpp"

namespace frobbits {
namespace {

using Words = std::vector<std::string>;

// Counts line feeds, so a last line without one would not be counted.
std::size_t lineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// Runs one line through a handler while gtest captures standard output, and returns what was
// printed. The step goes out through the pointer and is overwritten by each call, so a check on it
// must come before the next call.
std::string handled(sabrel::ReplStep (*handle)(const std::string&), const std::string& line, sabrel::ReplStep* step) {
  testing::internal::CaptureStdout();
  *step = handle(line);
  return testing::internal::GetCapturedStdout();
}

TEST(AgentPrompt, CompletesFromItsHundredAndSeventeenWords) {
  const Words vocab = agentReplVocabulary();
  EXPECT_EQ(vocab.size(), 117u);
  // The set has the same size as the list, so no word occurs twice.
  EXPECT_EQ(std::set<std::string>(vocab.begin(), vocab.end()).size(), 117u);
  EXPECT_EQ(Words(vocab.begin(), vocab.begin() + 5), (Words{"help", "quit", "exit", "version", "repl"}));
  EXPECT_EQ(sabrel::completions(vocab, "workboard-r"), (Words{"workboard-realize", "workboard-realize-batch"}));
  EXPECT_TRUE(sabrel::completions(vocab, "vadire-b").empty());  // forwarded, never offered
}

TEST(AgentPrompt, HelpHasFortyFourLines) {
  const std::string& help = agentReplHelp();
  EXPECT_EQ(lineCount(help), 44u);
  // Searching backwards from position 0 can match nowhere but at the start, which makes this a
  // test of how the text begins.
  EXPECT_EQ(help.rfind("corvane-agent repl commands:\n  stack              work-layer vs intelligence-layer roles\n", 0), 0u);
  EXPECT_NE(help.find("\n  agent-traits-set ... persist a revised agent header policy for comparison\n"), std::string::npos);
  EXPECT_NE(help.find("\n  evolution-start <calls>  allocate an Quarn provider-call session\n"), std::string::npos);
  EXPECT_TRUE(help.ends_with("\n  assessments        qualitative judgement records\n  quit / exit        leave repl\n"));
}

TEST(AgentPrompt, AnswersItsOwnWordsOnlyAlone) {
  // Blanks around a line do not matter, but case and further words do. "quit now" does not stop
  // the prompt: it gets the unknown-word answer, made from the first word and the list of the
  // remaining ones.
  const struct {
    std::string line;
    std::string printed;
    bool stops;
  } cases[] = {
      {"", "", false},
      {" \t ", "", false},
      {"quit", "", true},
      {"  exit  ", "", true},
      {"version", "corvane-agent 0.1.0.0 (frobbits-backed)\n", false},
      {"help", agentReplHelp() + "\n", false},
      {"--help", agentHelpText() + "\n", false},
      {"quit now", agentUnknownAnswer("quit", {"now"}) + "\n", false},
      {"Version", agentUnknownAnswer("Version", {}) + "\n", false},
      {"help assign", agentUnknownAnswer("help", {"assign"}) + "\n", false},
  };
  for (const auto& c : cases) {
    sabrel::ReplStep step;
    // This call also fills step, so it has to come before the checks on step below.
    EXPECT_EQ(handled(&agentReplHandle, c.line, &step), c.printed) << c.line;
    if (c.stops)
      EXPECT_EQ(step, sabrel::ReplStep(sabrel::ReplStop{"corvane-agent repl closed"})) << c.line;
    else
      EXPECT_EQ(step, sabrel::ReplStep(sabrel::ReplContinue{})) << c.line;
  }
}

TEST(RouterPrompt, CompletesFromItsHundredAndFortyEightWords) {
  const Words vocab = replVocabulary();
  EXPECT_EQ(vocab.size(), 148u);
  EXPECT_EQ(std::set<std::string>(vocab.begin(), vocab.end()).size(), 148u);
  EXPECT_EQ(sabrel::completions(vocab, "mo"), (Words{"monitor", "morphisms"}));
  const Words e = sabrel::completions(vocab, "e");
  // ASSERT ends the test on an empty list, where front() would be undefined.
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.front(), "exit");
  // "exit" stands before "evolution-start", so offers follow the order of the vocabulary and not
  // the alphabet.
  EXPECT_EQ(e[1], "evolution-start");
}

TEST(RouterPrompt, HelpListsEveryRouterWordButRepl) {
  const std::string& help = replHelp();
  // The count includes the heading line.
  EXPECT_EQ(lineCount(help), 145u);
  EXPECT_EQ(help.rfind("frobbits repl commands:\n  stack\n  profile\n", 0), 0u);
  // The line feeds and the indent restrict the search to a line that holds just this word; the
  // "repl" in the heading does not match.
  EXPECT_EQ(help.find("\n  repl\n"), std::string::npos);
  EXPECT_TRUE(help.ends_with("\n  --help\n  --list\n  version\n  quit\n"));
}

TEST(RouterPrompt, MonitorSwitchSetsTheVariableFirst) {
  ::unsetenv("PALLEX_MONITOR");
  sabrel::ReplStep step;
  EXPECT_EQ(handled(&frobbitsReplHandle, "monitor off", &step), "gear monitor off\n");
  EXPECT_STREQ(std::getenv("PALLEX_MONITOR"), "off");
  // Runs of blanks between and around the words are dropped, both for the choice and in the
  // printed answer.
  EXPECT_EQ(handled(&frobbitsReplHandle, "  monitor   on  ", &step), "gear monitor on\n");
  EXPECT_STREQ(std::getenv("PALLEX_MONITOR"), "on");
  // Each line misses the switch in its own way: no value, an unknown value, a word too many, and a
  // capital letter.
  for (const char* line : {"monitor", "monitor up", "monitor on now", "Monitor on"}) {
    const Words words = corvane::splitWords(line);
    // The expected answer is built from the same split into words. Every line here has at least
    // one word, so words[0] exists.
    EXPECT_EQ(handled(&frobbitsReplHandle, line, &step),
              routerUnknownAnswer(words[0], Words(words.begin() + 1, words.end())) + "\n")
        << line;
    // The last accepted switch left "on", and a refused line must not touch it.
    EXPECT_STREQ(std::getenv("PALLEX_MONITOR"), "on") << line;
  }
}

TEST(RouterPrompt, AnswersItsOwnWordsOnlyAlone) {
  sabrel::ReplStep step;
  EXPECT_EQ(handled(&frobbitsReplHandle, "quit", &step), "");
  EXPECT_EQ(step, sabrel::ReplStep(sabrel::ReplStop{"frobbits repl closed"}));
  EXPECT_EQ(handled(&frobbitsReplHandle, "exit", &step), "");
  EXPECT_EQ(step, sabrel::ReplStep(sabrel::ReplStop{"frobbits repl closed"}));
  EXPECT_EQ(handled(&frobbitsReplHandle, "version", &step), "frobbits 0.1.0.0\n");
  EXPECT_EQ(handled(&frobbitsReplHandle, "help", &step), replHelp() + "\n");
  EXPECT_EQ(handled(&frobbitsReplHandle, "--help", &step), catalog::helpText() + "\n");
  EXPECT_EQ(handled(&frobbitsReplHandle, "quit now", &step), routerUnknownAnswer("quit", {"now"}) + "\n");
  // step holds the result of the call just above: "quit" followed by another word keeps the
  // session open.
  EXPECT_EQ(step, sabrel::ReplStep(sabrel::ReplContinue{}));
  EXPECT_EQ(handled(&frobbitsReplHandle, "  ", &step), "");
}

}  // namespace
}  // namespace frobbits
