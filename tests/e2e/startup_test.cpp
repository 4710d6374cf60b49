// Each program starts and answers its least command line.
#include <gtest/gtest.h>

#include <algorithm>

#include "corvane/core/files.hpp"
#include "corvane/core/process.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

TEST(Startup, NoArgumentsEndWithTheMissingOptionLine) {
  World world;
  const struct {
    const char* program;
    const char* errLine;
  } cases[] = {
      {"corvane-agent", "corvane-agent: user error (missing plinx option)\n"},
      {"mirelant", "mirelant: user error (missing plinx option)\n"},
      {"corvane-foundation", "corvane-foundation: user error (missing corvane-foundation option)\n"},
  };
  for (const auto& c : cases) {
    const auto r = world.run(c.program, {});
    EXPECT_EQ(r.status, 1) << c.program;
    EXPECT_EQ(r.out, "") << c.program;
    EXPECT_EQ(r.err, c.errLine) << c.program;
    EXPECT_TRUE(r.written.empty()) << c.program << " wrote " << ::testing::PrintToString(r.written);
  }
}

TEST(Startup, ResolverStandInAnswersFromItsMap) {
  World world;
  world.mapProgram("Pallex", "/opt/pallex/Pallex");
  const auto found = world.run((world.standins() / "resolver").string(), {"resolve-program-path", "auth", "corvane-agent", "Pallex"});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.out, "/opt/pallex/Pallex\n");
  EXPECT_EQ(found.written, std::vector<std::string>{"calls.log"});  // its call, and nothing else
  const auto missing = world.run((world.standins() / "resolver").string(), {"resolve-program-path", "auth", "corvane-agent", "Quarn"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Quarn"), std::string::npos);
  const auto calls = world.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "resolver\tresolve-program-path\tauth\tcorvane-agent\tPallex");
}

// An answer that cannot be written (here: standard output on a full device) ends the run with
// status 1 and a line on standard error, never as a success.
TEST(Startup, AnAnswerThatCannotBeWrittenIsAFailure) {
  if (!files::pathExists("/dev/full")) GTEST_SKIP() << "no /dev/full to write to";
  World world;
  const std::pair<const char*, const char*> cases[] = {
      {"mirelant", "--list"}, {"corvane-foundation", "--list"}, {"corvane-agent", "--help"}};
  for (const auto& [program, word] : cases) {
    process::Spec spec;
    spec.argv = {"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", (world.bin() / program).string(), word};
    const auto r = process::run(spec);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->exitCode, 1) << program;
    // The reason is known when the last write failed, not when an earlier one did.
    EXPECT_TRUE(r->err.starts_with(std::string(program) + ": cannot write standard output")) << r->err;
    EXPECT_EQ(std::count(r->err.begin(), r->err.end(), '\n'), 1) << r->err;
  }
}

}  // namespace
}  // namespace corvane::e2e
