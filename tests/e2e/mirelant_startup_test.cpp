// mirelant's start-up and its fixed answers, run as a program.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Runs the mirelant program and pins its exit status and both output streams. Without a usable
// command word, be it no argument, an empty one or one of blanks, it must exit with 1 and write
// only to standard error; the copy named mx shows that the error line carries the name the program
// was started under. The fixed answers, refusals of unknown options included, go to standard
// output with status 0.
TEST(MirelantStartup, NoCommandWordEndsWithTheUserErrorLine) {
  World world;
  fs::copy_file(world.bin() / "mirelant", world.bin() / "mx");
  const struct {
    const char* program;
    std::vector<std::string> args;
  } cases[] = {{"mirelant", {}}, {"mirelant", {""}}, {"mirelant", {" \t"}}, {"mx", {}}};
  for (const auto& c : cases) {
    const auto r = world.run(c.program, c.args);
    EXPECT_EQ(r.status, 1) << c.program;
    EXPECT_EQ(r.out, "") << c.program;
    EXPECT_EQ(r.err, std::string(c.program) + ": user error (missing plinx option)\n") << c.program;
  }
}

TEST(MirelantStartup, FixedAnswersPrintWithOneLineFeedAndExitZero) {
  World world;
  // A lone argument is trimmed and split at blanks, so "--list x" is answered as --list with one
  // argument too many. With a second argument the first is matched as it stands: "--list " is then
  // unknown and is echoed with its blank.
  const struct {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{" --list "}, R"(["--list","--self-test","--chat","--chat-file","--corvane","cog-corvane-mode","cog-nim-boundary"])"},
      {{"--list x"}, "--list expects no arguments"},
      {{"--self-test"}, "mirelant self-test pass: Hello from MirelantLib"},
      {{"--self-test", "a"}, "--self-test expects no arguments"},
      {{"--list ", "x"}, "unknown mirelant option: --list "},
      {{"--LIST"}, "unknown mirelant option: --LIST"},
      {{"--help", "a", "b"}, "unknown mirelant option: --help"},
      {{"cog-nim-boundary"},
       "cog-nim-boundary: ok\nmax-tokens=4096\nempty-think-prefix=ok\nclosed-think-suffix=ok\nbare-think-close=ok\n"
       "passthrough=ok\n"},
      {{"cog-nim-boundary", "x"}, "cog-nim-boundary expects no arguments"},
  };
  for (const auto& c : cases) {
    const auto r = world.run("mirelant", c.args);
    EXPECT_EQ(r.status, 0) << c.out;
    // The cog-nim-boundary text already ends in a line feed, so that output must end in two.
    EXPECT_EQ(r.out, std::string(c.out) + "\n");
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace corvane::e2e
