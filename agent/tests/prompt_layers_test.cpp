// The prompt layers: Sabrel's completion helpers, the driver's completion function and its
// read-and-handle loop over plain standard input and over a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>

#include "frobbits/routes.hpp"
#include "sabrel/sabrel.hpp"
#include "veyrin/repl.hpp"

namespace {

using Words = std::vector<std::string>;

// Matching is by prefix and case: the empty word fits every entry, "Quit" fits none, and
// "submit-jobs" fails because it is longer than the entry it resembles.
TEST(SabrelCompletions, OfferTheEntriesThatBeginWithTheWord) {
  const Words list = {"submit-job", "swarm", "quit"};
  const struct {
    std::string word;
    Words offered;
  } cases[] = {
      {"sub", {"submit-job"}},      {"s", {"submit-job", "swarm"}}, {"", {"submit-job", "swarm", "quit"}},
      {"zzz", {}},                  {"quit", {"quit"}},             {"Quit", {}},
      {"submit-jobs", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(sabrel::completions(list, c.word), c.offered) << c.word;
  // Offers keep the order of the list, and repeated entries are not merged.
  EXPECT_EQ(sabrel::completions({"a", "a", "b"}, "a"), (Words{"a", "a"}));
}

// The first argument is the text before the word in reversed form, so " trats" stands for "start
// ". Both calls must offer the same words.
TEST(SabrelCompletions, PrefixCompleterIgnoresTheTextBeforeTheWord) {
  const auto complete = sabrel::prefixCompleter({"submit-job", "swarm", "quit"});
  EXPECT_EQ(complete("", "s"), complete(" trats", "s"));
  EXPECT_EQ(complete("anything", "q"), Words{"quit"});
}

TEST(SabrelUnwordsOrNone, JoinsWithBlanksOrSaysNone) {
  EXPECT_EQ(sabrel::unwordsOrNone({}), "none");
  // A list holding one empty word is not an empty list: it joins to the empty text, and "none" is
  // kept for no words at all.
  EXPECT_EQ(sabrel::unwordsOrNone({""}), "");
  EXPECT_EQ(sabrel::unwordsOrNone({"submit-job"}), "submit-job");
  EXPECT_EQ(sabrel::unwordsOrNone({"a", "b"}), "a b");
  EXPECT_EQ(sabrel::unwordsOrNone(sabrel::completions({"quit"}, "zzz")), "none");
}

// An empty closing text must survive the conversion as a stop; it must not turn into a continue.
TEST(SabrelSteps, ConvertToTheDriversSteps) {
  EXPECT_EQ(sabrel::toVeyrinReplStep(sabrel::ReplContinue{}), veyrin::repl::ReplStep(veyrin::repl::ReplContinue{}));
  EXPECT_EQ(sabrel::toVeyrinReplStep(sabrel::ReplStop{""}), veyrin::repl::ReplStep(veyrin::repl::ReplStop{""}));
  EXPECT_EQ(sabrel::toVeyrinReplStep(sabrel::ReplStop{"bye"}), veyrin::repl::ReplStep(veyrin::repl::ReplStop{"bye"}));
}

TEST(DriverCompletion, HandsTheCompleterTheReversedTextBeforeTheWord) {
  std::string seenBefore, seenWord;
  veyrin::repl::ReplConfig config;
  // This completer gives the same two words whatever it is asked, so the candidates checked below
  // show that the driver passes them on without filtering them against the typed word.
  config.replComplete = [&](const std::string& before, const std::string& word) {
    seenBefore = before;
    seenWord = word;
    return Words{"on", "off"};
  };
  const auto settings = veyrin::repl::replSettings(config);
  EXPECT_FALSE(settings.historyFile.has_value());
  EXPECT_TRUE(settings.autoAddHistory);
  // For "monitor o" the word is "o" and the text before it, "monitor ", arrives backwards as "
  // rotinom". A left side that ends in a blank gives an empty word.
  const struct {
    std::string left, before, word;
  } cases[] = {
      {"monitor o", " rotinom", "o"},
      {"", "", ""},
      {"monitor ", " rotinom", ""},
      {"a\tb\\\"c", "\ta", "b\\\"c"},   // only blank and tab separate; no escapes
      {"\xc3\xa9t\xc3\xa9 x", " \xc3\xa9t\xc3\xa9", "x"},  // reversed by code point
  };
  for (const auto& c : cases) {
    // Only the text left of the cursor decides the word; the right-hand text appears in none of
    // the expected values.
    const auto [keep, candidates] = settings.complete(c.left, "ignored right");
    EXPECT_EQ(seenBefore, c.before) << c.left;
    EXPECT_EQ(seenWord, c.word) << c.left;
    // The kept part is the left text without its last word, in normal order: "monitor o" keeps
    // "monitor ".
    EXPECT_EQ(keep, c.left.substr(0, c.left.size() - c.word.size())) << c.left;
    EXPECT_EQ(candidates, (std::vector<veyrin::repl::Candidate>{{"on", "on", true}, {"off", "off", true}}));
  }
}

// A status of -1 means that the pipes could not be made or that the child did not exit normally.
struct ChildRun {
  std::string out;
  int status = -1;
};

// Runs `body` in a child whose standard input is `input` (a pipe) and whose standard output is
// captured; the child writes the closing text after a marker.
ChildRun runWithInput(const std::string& input, const std::function<std::string()>& body) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
  // Output still buffered at the fork would exist in both processes and could be written twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
    // The body runs in the child, so changes it makes to variables or to the environment never
    // reach the test process. What a test wants to know has to come back through the output.
    const std::string closing = body();
    // Both flushes are needed because _exit skips the normal flushing of streams at the end of a
    // program.
    std::cout << "\n<closed>" << closing << std::flush;
    std::fflush(stdout);
    ::_exit(0);
  }
  ::close(in[0]), ::close(out[1]);
  (void)!::write(in[1], input.data(), input.size());
  ::close(in[1]);
  ChildRun run;
  char buffer[4096];
  // read returns 0 once no write end is open. The parent has closed its own copy, so the loop ends
  // when the child is gone.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(DriverLoop, PassesLinesUnchangedAndEndsAtEndOfInput) {
  const auto run = runWithInput("a\n\n  \nlast", [] {
    int prompts = 0;
    std::string seen;
    veyrin::repl::ReplConfig config;
    config.replGreeting = "hi";
    config.replPrompt = [&] { return "p" + std::to_string(++prompts) + "> "; };
    config.replHandle = [&](const std::string& line) {
      std::cout << "[" << line << "]";
      return veyrin::repl::ReplStep(veyrin::repl::ReplContinue{});
    };
    return veyrin::repl::runRepl(config);
  });
  EXPECT_EQ(run.status, 0);
  // Four lines are handled and the fifth prompt meets the end of input. "last" counts although no
  // line feed follows it, and the two blanks arrive untrimmed. The driver ends the greeting with a
  // line feed; the one after "p5> " comes from runWithInput's marker.
  EXPECT_EQ(run.out, "hi\np1> [a]p2> []p3> [  ]p4> [last]p5> \n<closed>repl closed");
}

TEST(DriverLoop, InputEndingAtOnceNeverCallsTheHandler) {
  const auto run = runWithInput("", [] {
    veyrin::repl::ReplConfig config;
    config.replGreeting = "hi\n";
    config.replPrompt = [] { return std::string("> "); };
    // A call to this handler would kill the child before it writes the closing marker, and the
    // comparison below would fail.
    config.replHandle = [](const std::string&) -> veyrin::repl::ReplStep { std::abort(); };
    return veyrin::repl::runRepl(config);
  });
  // The driver adds its line feed even to a greeting that already ends in one, hence the empty
  // line.
  EXPECT_EQ(run.out, "hi\n\n> \n<closed>repl closed");
}

TEST(DriverLoop, AStopEndsAtOnceWithItsTextEvenWhenEmpty) {
  const auto run = runWithInput("first\nsecond\n", [] {
    int prompts = 0;
    veyrin::repl::ReplConfig config;
    config.replPrompt = [&] { return std::to_string(++prompts) + "> "; };
    // The stop comes on the first line, so "second" is never handled and no "2> " may appear in
    // the output.
    config.replHandle = [](const std::string&) { return veyrin::repl::ReplStep(veyrin::repl::ReplStop{""}); };
    const std::string closing = veyrin::repl::runRepl(config);
    // Standard output stays unbuffered after the prompt has ended.
    return closing + (std::setvbuf(stdout, nullptr, _IONBF, 0) == 0 ? "|" : "?");
  });
  // The leading line feed belongs to the empty greeting. Nothing stands between the marker and
  // "|", so the handler's empty text was returned as it is and not replaced by "repl closed".
  EXPECT_EQ(run.out, "\n1> \n<closed>|");
}

TEST(DriverLoop, NestedSessionsReadFromTheInnermostAndCloseBackOut) {
  const auto run = runWithInput("open\ninner\n", [] {
    // The function captures itself by reference so that a handler can open a further session one
    // level down.
    std::function<std::string(int)> prompt = [&](int depth) {
      veyrin::repl::ReplConfig config;
      config.replGreeting = "depth " + std::to_string(depth);
      config.replPrompt = [depth] { return std::to_string(depth) + "> "; };
      config.replHandle = [&, depth](const std::string& line) {
        // The left operand of << is evaluated first, so "<" is printed before the inner session
        // starts, and that session's closing text follows only after it has ended.
        if (line == "open") std::cout << "<" << prompt(depth + 1) << ">";
        else std::cout << "{" << depth << ":" << line << "}";
        return veyrin::repl::ReplStep(veyrin::repl::ReplContinue{});
      };
      return veyrin::repl::runRepl(config);
    };
    return prompt(1);
  });
  // The inner session takes "inner", prompts again and meets the end of input, which closes it
  // with "repl closed". The outer one then prompts once more and meets the same end.
  EXPECT_EQ(run.out, "depth 1\n1> <depth 2\n2> {2:inner}2> repl closed>1> \n<closed>repl closed");
}

TEST(RouterPromptSession, OpeningItLeavesTheMonitorSwitchAlone) {
  const auto run = runWithInput("quit\n", [] {
    ::setenv("PALLEX_MONITOR", "kept", 1);
    // The variable is set before the session opens and read after it closes, so "kept" in the
    // output shows that neither step changed it.
    const std::string closing = frobbits::runRepl();
    return closing + "|" + std::getenv("PALLEX_MONITOR");
  });
  // Only the end is compared, which leaves the router's greeting and prompt free to change.
  EXPECT_TRUE(run.out.ends_with("\n<closed>frobbits repl closed|kept")) << run.out;
}

// Reads from the terminal's master side until `needle` has appeared (or the child went away).
bool readUntil(int master, std::string& seen, const std::string& needle) {
  char buffer[1024];
  // The text gathered so far is searched before anything is read, so a needle that arrived
  // together with an earlier one is found without waiting for more output.
  while (seen.find(needle) == std::string::npos) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) return false;  // a guard against a hang, not a measurement
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    // On Linux, reading the master side fails once the slave side has been closed everywhere,
    // which is how a finished child shows up here.
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

TEST(DriverTerminal, TabCompletesTheWordAtTheCursor) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::fflush(nullptr);
  // The child gets the slave side as all three standard streams, while the parent plays the user
  // on the master side.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::setsid();
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    ::close(slave);
    ::setenv("TERM", "vt100", 1);
    veyrin::repl::ReplConfig config;
    config.replGreeting = "tty";
    config.replPrompt = [] { return std::string("T> "); };
    config.replComplete = sabrel::prefixCompleter({"submit-job", "swarm", "quit"});
    config.replHandle = [](const std::string& line) {
      std::cout << "GOT[" << line << "]\n";
      // Stopping after the first line lets the child finish without an end of input being sent.
      return veyrin::repl::ReplStep(veyrin::repl::ReplStop{"done"});
    };
    const std::string closing = veyrin::repl::runRepl(config);
    std::cout << "CLOSED[" << closing << "]\n" << std::flush;
    ::_exit(0);
  }
  ::close(slave);
  std::string seen;
  // The keys wait for the prompt, because before it the driver may not yet have taken over the
  // terminal.
  ASSERT_TRUE(readUntil(master, seen, "T> ")) << seen;
  // The tab asks for completion and the carriage return is the Enter key. "sub" fits one entry
  // alone, so it can be completed without a choice.
  const std::string keys = "monitor sub\t\r";
  ASSERT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  EXPECT_TRUE(readUntil(master, seen, "CLOSED[done]")) << seen;
  // The completion replaces just "sub" and adds a blank after the word; "monitor " in front of it
  // stays as typed.
  EXPECT_NE(seen.find("GOT[monitor submit-job ]"), std::string::npos) << seen;
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
