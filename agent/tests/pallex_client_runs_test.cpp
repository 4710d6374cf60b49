/*
 * Runs real shell scripts in place of the two sibling programs and checks what comes back as text
 * and exit status. Both runners share the trimming, unquoting and failure wording, but differ in
 * standard input, in echoing error lines live and in how they report pipes that cannot be made.
 * Two guards alter state of the whole test process, its standard streams and its descriptor limit,
 * and put it back on destruction, so their scopes decide what each check sees.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"
#include "scratch_world.hpp"

namespace frobbit {
namespace {

using frobbits::testing::ScratchWorld;

// Runs a shell script as the sibling program.
SiblingReply pallexScript(const std::string& script) { return runPallex("/bin/sh", {"-c", script}); }
SiblingReply quarnScript(const std::string& script) { return runQuarn("/bin/sh", {"-c", script}); }

// Points one of this process's standard streams at a file for the guard's lifetime.
class RedirectedFd {
 public:
  // The duplicate is taken in the initialiser, before dup2 replaces the stream; afterwards the
  // original could no longer be reached. The mode matters only when the flags create the file.
  RedirectedFd(int fd, const std::string& file, int flags) : fd_(fd), saved_(::dup(fd)) {
    const int f = ::open(file.c_str(), flags, 0600);
    ::dup2(f, fd);
    ::close(f);
  }
  // Puts the original stream back first and then closes the duplicate, which this guard owns.
  ~RedirectedFd() {
    ::dup2(saved_, fd_);
    ::close(saved_);
  }

 private:
  int fd_, saved_;
};

// Lowers this process's open-file limit to its lowest free descriptor, so that no pipe can be
// made while the guard lives.
class NoSpareDescriptors {
 public:
  NoSpareDescriptors() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    // open hands out the lowest free number, and the limit is one more than the highest number
    // allowed. If it returns 5, a limit of 5 keeps 0 to 4 usable and makes the next descriptor
    // fail.
    const int lowest = ::open("/dev/null", O_RDONLY);
    ::close(lowest);
    rlimit tight = saved_;
    // Only the soft limit drops. The hard limit stays as it was, so the destructor may raise the
    // soft one again without privileges.
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ::setrlimit(RLIMIT_NOFILE, &tight);
  }
  ~NoSpareDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

// On failure the text is the program's prefix, then error output, then standard output, each
// trimmed and joined with nothing between: " e \n" and " o " give "eo". Blank lines inside an
// output survive. A quoted literal is not unquoted in a failure text.
TEST(SiblingRunners, RepliesAndFailureTexts) {
  const struct {
    bool pallex;
    std::string script, text;
    int status;
  } cases[] = {
      {false, "printf ' submitted job-7\\n'", "submitted job-7", 0},
      {false, "exit 1", "quarn exited nonzero: ", 1},
      {false, "printf '\"abc\"'; exit 1", "quarn exited nonzero: \"abc\"", 1},
      {false, "printf ' e \\n' >&2; printf ' o '; exit 4", "quarn exited nonzero: eo", 4},
      {true, "printf 'warn\\n\\n' >&2; printf ' partial '; exit 2", "pallex exited nonzero: warnpartial", 2},
      {true, "printf 'a\\n\\nb\\n' >&2; exit 1", "pallex exited nonzero: a\n\nb", 1},
      {true, "exit 0", "", 0},
      {true, "printf 'plain reply \\n'", "plain reply", 0},
  };
  for (const auto& c : cases) {
    const auto r = c.pallex ? pallexScript(c.script) : quarnScript(c.script);
    EXPECT_EQ(r.text, c.text) << c.script;
    EXPECT_EQ(r.exitStatus, c.status) << c.script;
    EXPECT_EQ(r.succeeded(), c.status == 0) << c.script;
  }
}

// Outer whitespace is trimmed before the literal is decoded, so padding inside the quotes is kept.
// Two literals, an unclosed quote or an unknown escape leave the text as it was, and a list of
// characters reads as the string "ok".
TEST(SiblingRunners, ReplyThatIsOneLiteralIsUnquoted) {
  const struct {
    std::string out, text;
  } cases[] = {
      {"\"abc\"\n", "abc"},
      {"\"line one\\nline two\"", "line one\nline two"},
      {"( \"x\" )", "x"},
      {"\"a\" \"b\"", "\"a\" \"b\""},
      {"\"abc", "\"abc"},
      {"\"a\\qb\"", "\"a\\qb\""},
      {"\"  padded  \"", "  padded  "},
      {"['o','k']", "ok"},
  };
  for (const auto& c : cases) {
    ScratchWorld world;
    world.write("reply", c.out);
    EXPECT_EQ(pallexScript("cat reply").text, c.text) << c.out;
    EXPECT_EQ(quarnScript("cat reply").text, c.text) << c.out;
  }
}

TEST(SiblingRunners, ExitStatusTravelsWithTheText) {
  // A failed run whose output holds a reply line must not pass for a success.
  const auto r = pallexScript("printf 'progress\\nartifact: fixed\\n'; exit 1");
  EXPECT_EQ(r.text, "pallex exited nonzero: progress\nartifact: fixed");
  EXPECT_FALSE(r.succeeded());
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_TRUE(parseSubmitJobReply(r.text).has_value());  // why callers must decide on the status
  // Death by a signal is reported the shell's way, as 128 plus the signal number: 128 + 9 = 137.
  EXPECT_EQ(pallexScript("kill -9 $$").exitStatus, 137);
}

TEST(SiblingRunners, LargeOutputsInEitherOrderComplete) {
  // Four mebibytes far exceed what a pipe holds. A runner that drained one stream to its end
  // before the other would leave the child blocked on the full one and never return, hence the
  // large output on each side in turn.
  for (const char* script : {"head -c 4194304 /dev/zero | tr '\\0' e >&2; printf out; exit 3",
                             "head -c 4194304 /dev/zero | tr '\\0' o; printf err >&2; exit 3"}) {
    ScratchWorld world;  // keeps the echoed error lines out of the test log
    RedirectedFd err(2, (world.root() / "echo").string(), O_WRONLY | O_CREAT | O_TRUNC);
    // The 3 counts the short word, "out" or "err", on the other stream.
    EXPECT_EQ(pallexScript(script).text.size(), std::string("pallex exited nonzero: ").size() + 4194304 + 3);
    EXPECT_EQ(quarnScript(script).text.size(), std::string("quarn exited nonzero: ").size() + 4194304 + 3);
  }
}

TEST(SiblingRunners, QuarnSeesEndOfInputAndPallexReadsTheAgentsInput) {
  ScratchWorld world;
  world.write("input", "leak");
  RedirectedFd in(0, (world.root() / "input").string(), O_RDONLY);
  // Were the input inherited here, "leak" would show up in the reply. The pallex run afterwards
  // still reads all of it, so the quarn run consumed none.
  EXPECT_EQ(quarnScript("cat; printf done").text, "done");
  EXPECT_EQ(pallexScript("cat; printf done").text, "leakdone");
}

TEST(SiblingRunners, ErrorLinesShowWhileThePallexChildRuns) {
  ScratchWorld world;
  const std::string echo = (world.root() / "echo").string();
  // Declared outside the block so that the reply outlives the redirection and is checked once
  // standard error is back.
  SiblingReply r;
  {
    RedirectedFd err(2, echo, O_WRONLY | O_CREAT | O_TRUNC);
    // The child waits (boundedly) until its first line has reached the agent's standard error.
    r = pallexScript("printf 'first\\n' >&2; i=0; while [ $i -lt 1000 ] && ! grep -q first '" + echo +
                     "'; do sleep 0.01; i=$((i+1)); done; grep -q first '" + echo +
                     "' && printf seen; printf 'last' >&2");
  }
  EXPECT_EQ(r.text, "seen");
  // The file holds what the runner echoed, not what the child wrote to it directly.
  std::string shown = corvane::files::readFile(echo).valueOr("");
  EXPECT_EQ(shown, "first\nlast\n");  // the last line gained its line feed
}

TEST(SiblingRunners, BytesThatAreNotUtf8AreReadLeniently) {
  ScratchWorld world;
  RedirectedFd err(2, (world.root() / "echo").string(), O_WRONLY | O_CREAT | O_TRUNC);
  // The bytes 0xFF and 0xFE never occur in UTF-8. Each becomes one replacement character and the
  // text around it is kept; the two stand side by side because error output and standard output
  // are joined directly.
  const std::string bad = corvane::utf8::encode(corvane::utf8::kReplacement);
  EXPECT_EQ(pallexScript("printf 'x\\377\\n' >&2; printf '\\376y'; exit 1").text,
            "pallex exited nonzero: x" + bad + bad + "y");
  EXPECT_EQ(quarnScript("printf 'ok\\377'").text, "ok" + bad);
}

TEST(SiblingRunners, PipesThatCannotBeMadeFailThePallexRunAsTextAndEndAQuarnRun) {
  SiblingReply r;
  // Outcomes are only noted while descriptors are short and are checked after the guard has gone,
  // so the checks run under the normal limit.
  bool quarnThrew = false;
  {
    NoSpareDescriptors guard;
    r = pallexScript("printf 'artifact: x\\n'");
    try {
      (void)quarnScript("exit 0");
    } catch (const std::runtime_error&) {
      quarnThrew = true;
    }
  }
  EXPECT_EQ(r.text, "pallex exited nonzero: could not open process pipes");
  EXPECT_FALSE(r.succeeded());
  EXPECT_TRUE(quarnThrew);
  EXPECT_EQ(pallexScript("printf ok").text, "ok");  // the limit is back
}

// A program that cannot be started throws from both runners, unlike a nonzero exit, which comes
// back as a reply.
TEST(SiblingRunners, AProgramThatCannotStartEndsTheCommand) {
  EXPECT_THROW(runQuarn("/nonexistent/quarn", {}), std::runtime_error);
  EXPECT_THROW(runPallex("/nonexistent/pallex", {}), std::runtime_error);
}

}  // namespace
}  // namespace frobbit
