// The scripted stand-ins answer each run with the next queued reply, verbatim, and log it.
#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

TEST(ScriptedStandIns, QueuedRepliesInOrderThenARefusal) {
  World world;
  for (const char* program : {"pallex", "quarn", "scripted"}) {
    world.queueReply(program, "first\r\n", 0, "note\n");
    world.queueReply(program, "", 5);
    const auto exe = (world.standins() / program).string();
    const auto one = world.run(exe, {"submit-job", "a b"});
    EXPECT_EQ(one.out, "first\r\n") << program;  // line ends are kept as queued
    EXPECT_EQ(one.err, "note\n") << program;
    EXPECT_EQ(one.status, 0) << program;
    EXPECT_EQ(world.run(exe, {}).status, 5) << program;
    // With the queue empty, the scripted program says so; Pallex and Quarn refuse a vector
    // that is none of theirs.
    const auto none = world.run(exe, {"x"});
    const bool scripted = std::string(program) == "scripted";
    EXPECT_EQ(none.status, scripted ? 1 : 2) << program;
    EXPECT_NE(none.err.find(scripted ? "no scripted reply" : "usage:"), std::string::npos) << program;
  }
  const auto calls = world.calls();
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(calls[0], "pallex\tsubmit-job\ta b");
}

TEST(ScriptedStandIns, CopiesItsInputWhenAsked) {
  World world;
  world.queueReply("pallex", "after\n");
  // A marker beside the queued reply asks for the input first.
  std::vector<fs::path> queued;
  for (const auto& e : fs::directory_iterator(world.standinWorld() / "pallex" / "replies"))
    if (e.is_regular_file()) queued.push_back(e.path());
  ASSERT_EQ(queued.size(), 1u);
  world.write(fs::relative(queued[0], world.root()).string() + ".stdin", "");
  const auto r = world.run((world.standins() / "pallex").string(), {}, {}, "typed input\n");
  EXPECT_EQ(r.out, "typed input\nafter\n");
}

}  // namespace
}  // namespace corvane::e2e
