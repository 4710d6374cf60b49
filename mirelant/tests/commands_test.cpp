/*
 * Checks the path from raw program arguments to printed text: argument splitting, then dispatch
 * with its stream and failure, then the answers of single commands. The table tests call go
 * directly and compare whole texts, while the last test reads the rows of the command table and
 * evaluates their conditions without running a command.
 */
#include "mirelant/commands.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "corvane/core/program_main.hpp"
#include "mirelant/startup.hpp"

namespace mirelant {
namespace {

// Splitting applies only to a list of exactly one argument. A lone empty string therefore yields
// no words, while two empty strings stay two arguments, and a trailing space survives once a
// second argument is present.
TEST(Startup, OneArgumentIsSplitIntoWordsOthersStayAsGiven) {
  const struct {
    std::vector<std::string> in;
    std::vector<std::string> out;
  } cases[] = {
      {{}, {}},
      {{""}, {}},
      {{" \t"}, {}},
      {{" --list "}, {"--list"}},
      {{"--chat two words"}, {"--chat", "two", "words"}},
      {{"a\xC2\xA0" "b"}, {"a", "b"}},                      // no-break space separates
      {{"a\xE2\x80\xA8" "b"}, {"a\xE2\x80\xA8" "b"}},      // the line separator does not
      {{"--list ", "x"}, {"--list ", "x"}},
      {{"", ""}, {"", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeArgs(c.in), c.out) << ::testing::PrintToString(c.in);
}

TEST(Startup, NoWordsRaiseTheMissingOptionAndWriteNothing) {
  std::ostringstream out;
  try {
    dispatch({}, out);
    // Reached only when dispatch returns normally, which would mean that the empty word list was
    // accepted.
    FAIL() << "no failure raised";
  } catch (const corvane::ProgramExit& e) {
    EXPECT_EQ(e.detail, "user error (missing plinx option)");
    EXPECT_EQ(e.status, 1);
  }
  // The failure travels in the exception alone; the stream must not hold a partial answer.
  EXPECT_EQ(out.str(), "");
}

TEST(Startup, TheResultGetsOneLineFeed) {
  std::ostringstream out;
  dispatch({"--self-test"}, out);
  EXPECT_EQ(out.str(), "mirelant self-test pass: Hello from MirelantLib\n");
}

// Words match exactly: a trailing space, a change of case or a shortened word gives the
// unknown-option answer, which repeats the word as given. An empty argument still counts as an
// argument, so --list refuses it.
TEST(CommandTable, FixedAnswersRefusalsAndUnknownWords) {
  const struct {
    std::string word;
    Args args;
    std::string text;
  } cases[] = {
      {"--list", {}, R"(["--list","--self-test","--chat","--chat-file","--corvane","cog-corvane-mode","cog-nim-boundary"])"},
      {"--list", {"x"}, "--list expects no arguments"},
      {"--list", {""}, "--list expects no arguments"},
      {"--self-test", {}, "mirelant self-test pass: Hello from MirelantLib"},
      {"--self-test", {"a", "b"}, "--self-test expects no arguments"},
      {"--list ", {"x"}, "unknown mirelant option: --list "},
      {"--LIST", {}, "unknown mirelant option: --LIST"},
      {"--help", {"a", "b"}, "unknown mirelant option: --help"},
      {"--lis", {}, "unknown mirelant option: --lis"},
      {"", {}, "unknown mirelant option: "},
      {"--chat", {}, "mirelant live chat is available after nvidia-api-key.local.txt or nvidia-api-key.txt is configured"},
      {"--chat", {"avocado", "x"},
       "mirelant live chat is available after nvidia-api-key.local.txt or nvidia-api-key.txt is configured"},
      {"--chat-file", {"a"}, "Usage: --chat-file <prompt-file> <response-file>"},
      {"--chat-file", {"a", "b", "c"}, "Usage: --chat-file <prompt-file> <response-file>"},
      {"--corvane", {"a"}, "Usage: --corvane <context> <charge>"},
      {"--corvane", {}, "Usage: --corvane <context> <charge>"},
      {"cog-corvane-mode", {"x"}, "cog-corvane-mode expects no arguments"},
  };
  for (const auto& c : cases) EXPECT_EQ(go(c.word, c.args), c.text) << c.word;
}

TEST(CommandTable, EveryKnownWordAnswersEveryArgumentCount) {
  // A known word never falls through to the unknown-word answer, whatever the count; the
  // rows that would call the network are only probed for their conditions here.
  for (const auto& word : commandList()) {
    // Tries zero to three arguments, which covers too few, the exact number and too many for the
    // two-argument commands.
    for (std::size_t n = 0; n < 4; ++n) {
      const Args args(n, "x");
      std::size_t matching = 0;
      for (const auto& row : commandTable())
        if (row.word == word && row.when(args)) ++matching;
      // More than one row may match; the test only demands that no count is left without a row.
      EXPECT_GE(matching, 1u) << word << " with " << n;
    }
  }
}

}  // namespace
}  // namespace mirelant
