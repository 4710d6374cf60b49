/*
 * Runs real child programs and checks what comes back: captured output and error text, exit code
 * or signal, and the message when a start fails. Tests that expect a start go through mustRun,
 * which reports a failed one as a test failure. Tests of failed starts, and the one that must put
 * the current folder back first, call run directly. The children are ordinary host programs such
 * as /bin/sh, cat and wc.
 */
#include "corvane/core/process.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace corvane::process {
namespace {

// Uses EXPECT because a fatal ASSERT may stand only in a function returning void. After a failed
// start the caller gets a default Outcome, so its own expectations still run.
Outcome mustRun(Spec spec) {
  auto r = run(spec);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  return r.ok() ? r.value() : Outcome{};
}

TEST(Process, CapturesLargeOutputsInEitherOrderWithoutHanging) {
  // 4 MiB on one stream before anything on the other, both ways round.
  for (const char* script : {"head -c 4194304 /dev/zero | tr '\\0' e >&2; printf out",
                             "head -c 4194304 /dev/zero | tr '\\0' o; printf err >&2"}) {
    // A pipe holds far less than 4 MiB, so a parent that read one stream to its end before the
    // other would leave the child blocked in its write.
    const auto o = mustRun({.argv = {"/bin/sh", "-c", script}});
    EXPECT_EQ(o.out.size() + o.err.size(), 4194304u + 3u);
    EXPECT_TRUE(o.succeeded());
  }
}

TEST(Process, ArgumentsPassWholeNeverThroughAShell) {
  const std::string tricky = "a b; echo injected $(id) 'q' \"d\" *";
  // printf repeats `%s|` for each argument, so the final `||` shows that the empty one arrived as
  // an argument of its own.
  const auto o = mustRun({.argv = {"/usr/bin/printf", "%s|", tricky, ""}});
  EXPECT_EQ(o.out, tricky + "||");
}

TEST(Process, ExitCodesSignalsWorkingFolderAndInput) {
  EXPECT_EQ(mustRun({.argv = {"/bin/sh", "-c", "exit 7"}}).exitCode, 7);
  const auto killed = mustRun({.argv = {"/bin/sh", "-c", "kill -TERM $$"}});
  EXPECT_EQ(killed.signal, 15);
  EXPECT_FALSE(killed.succeeded());
  EXPECT_EQ(mustRun({.argv = {"pwd"}, .workingDirectory = "/usr"}).out, "/usr\n");
  EXPECT_EQ(mustRun({.argv = {"cat"}, .stdinMode = Stdin::Text, .stdinText = "fed"}).out, "fed");
  EXPECT_EQ(mustRun({.argv = {"cat"}, .stdinMode = Stdin::Empty}).out, "");
  EXPECT_EQ(mustRun({.argv = {"cat"}, .stdinMode = Stdin::Closed}).out, "");
  // 1 << 20 is 1048576 bytes, more than a pipe holds by default, so the input has to be fed while
  // the child is reading.
  const std::string big(1 << 20, 'z');
  EXPECT_EQ(mustRun({.argv = {"wc", "-c"}, .stdinMode = Stdin::Text, .stdinText = big}).out, "1048576\n");
  EXPECT_EQ(mustRun({.argv = {"/bin/sh", "-c", "printf %s \"$CV_X\""}, .environment = {{"CV_X", "set"}}}).out, "set");
}

TEST(Process, EchoesStandardErrorLineByLine) {
  std::vector<std::string> lines;
  Spec spec{.argv = {"/bin/sh", "-c", "printf 'one\\ntwo\\r\\nthree' >&2"}};
  spec.onStderrLine = [&](const std::string& l) { lines.push_back(l); };
  const auto o = mustRun(spec);
  // The callback gets lines without LF or CRLF, and also the last one, which no line feed ends;
  // o.err keeps the raw bytes.
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(o.err, "one\ntwo\r\nthree");
  // A line that arrives in several reads is echoed once, whole.
  lines.clear();
  spec.argv = {"/bin/sh", "-c", "printf 'fir' >&2; sleep 0.05; printf 'st\nsec' >&2; sleep 0.05; printf 'ond\n' >&2"};
  mustRun(spec);
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
}

// A program named by a relative path is the one the caller's folder holds, also when the
// child is to work in another folder.
TEST(Process, RelativeProgramPathIsTheCallersEvenInAnotherWorkingFolder) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "corvane-process-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const std::filesystem::path dir = tmpl;
  std::filesystem::create_directories(dir / "tools");
  std::filesystem::create_directories(dir / "work" / "tools");
  {
    std::ofstream(dir / "tools" / "say") << "#!/bin/sh\necho caller\n";
    // The namesake in the child's folder prints another word, so the output tells which of the two
    // was started.
    std::ofstream(dir / "work" / "tools" / "say") << "#!/bin/sh\necho namesake\n";
  }
  for (const auto* f : {"tools/say", "work/tools/say"})
    std::filesystem::permissions(dir / f, std::filesystem::perms::owner_all);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const auto o = run({.argv = {"tools/say"}, .workingDirectory = dir / "work"});
  // Both clean-up steps come before the ASSERT, which returns on failure: the current folder
  // belongs to the whole process and would stay changed for later tests.
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(o.ok()) << o.error();
  EXPECT_EQ(o->out, "caller\n");
}

TEST(Process, ClearFailuresWhenTheProgramCannotStart) {
  const auto missing = run({.argv = {"/nonexistent/program-x"}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "cannot start /nonexistent/program-x: program not found");
  const auto notOnPath = run({.argv = {"no-such-program-corvane"}});
  ASSERT_FALSE(notOnPath.ok());
  EXPECT_NE(notOnPath.error().find("program not found"), std::string::npos);
  const auto notExec = run({.argv = {"/etc/hostname"}});
  ASSERT_FALSE(notExec.ok());
  EXPECT_NE(notExec.error().find("not an executable file"), std::string::npos);
  // One argument of 4 << 20 = 4194304 bytes is past what Linux accepts for a single argument.
  const auto tooLong = run({.argv = {"/bin/true", std::string(4 << 20, 'a')}});
  ASSERT_FALSE(tooLong.ok());
  EXPECT_NE(tooLong.error().find("argument list too long"), std::string::npos);
  const auto badDir = run({.argv = {"/bin/true"}, .workingDirectory = "/nonexistent-dir"});
  ASSERT_FALSE(badDir.ok());
}

}  // namespace
}  // namespace corvane::process
