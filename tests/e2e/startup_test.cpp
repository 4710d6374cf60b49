// Each program starts and answers its least command line.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace corvane::e2e
