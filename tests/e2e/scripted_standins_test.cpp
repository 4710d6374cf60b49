// The scripted stand-ins answer each run with the next queued reply, verbatim, and log it.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Each program gets two queued replies and three runs, so the third run shows how it behaves with
// an empty queue.
TEST(ScriptedStandIns, QueuedRepliesInOrderThenARefusal) {
  World world;
  for (const char* program : {"pallex", "quarn", "scripted"}) {
    world.queueReply(program, "first\r\n", 0, "note\n");
    // An empty reply with status 5 shows that the exit status is scripted separately from the
    // text.
    world.queueReply(program, "", 5);
    const auto exe = (world.standins() / program).string();
    // This is not a complete job vector, yet the reply is given: a queued reply is served before
    // the arguments are judged.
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
  // Three programs with three runs each make nine entries, so refused runs are logged as well.
  ASSERT_EQ(calls.size(), 9u);
  // The items are joined by tabs, which keeps the space inside "a b" distinguishable from a break
  // between arguments.
  EXPECT_EQ(calls[0], "pallex\tsubmit-job\ta b");
}

TEST(ScriptedStandIns, CopiesItsInputWhenAsked) {
  World world;
  world.queueReply("pallex", "after\n");
  // A marker beside the queued reply asks for the input first.
  std::vector<fs::path> queued;
  // The harness chooses the reply's file name, so the test finds it by listing the folder, and the
  // ASSERT below makes sure that there is just one.
  for (const auto& e : fs::directory_iterator(world.standinWorld() / "pallex" / "replies"))
    if (e.is_regular_file()) queued.push_back(e.path());
  ASSERT_EQ(queued.size(), 1u);
  // The marker is the reply's full name plus ".stdin". World::write is given a path relative to
  // the root, hence the conversion.
  world.write(fs::relative(queued[0], world.root()).string() + ".stdin", "");
  const auto r = world.run((world.standins() / "pallex").string(), {}, {}, "typed input\n");
  // The input comes out first and the queued reply follows it.
  EXPECT_EQ(r.out, "typed input\nafter\n");
}

// The job vectors are only proven by a Pallex stand-in that refuses every other shape.
TEST(ScriptedStandIns, PallexAcceptsExactlyTheJobVectors) {
  World world;
  const auto pallex = (world.standins() / "pallex").string();
  // The plain verbs take seven items and the config verb eight, with the ring depth after the
  // verb. An empty prompt and a depth of -2 are accepted, while a budget of 0 or less is not.
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"submit-job", "mirelant-chat/1", "raw/1", "any/1", "2", "-", ""}, 0},
      {{"deep-submit-job", "mirelant-chat/1", "raw/1", "any/1", "1", "c", "p"}, 0},
      {{"deep-submit-job-config", "-2", "mirelant-chat/1", "raw/1", "governed-fix/1", "3", "c", "p"}, 0},
      {{"submit-job", "mirelant-chat/1", "raw/1", "any/1", "2", "-"}, 2},                    // six items
      {{"submit-job", "mirelant-chat/1", "raw/1", "any/1", "0", "-", "p"}, 2},               // budget 0
      {{"submit-job", "mirelant-chat/1", "raw/1", "any/1", "-1", "-", "p"}, 2},              // negative budget
      {{"submit-job", "other-route/1", "raw/1", "any/1", "2", "-", "p"}, 2},
      {{"deep-submit-job-config", "x", "mirelant-chat/1", "raw/1", "any/1", "3", "c", "p"}, 2},  // ring depth
      {{"deep-submit-job-config", "mirelant-chat/1", "raw/1", "any/1", "3", "c", "p"}, 2},       // seven items
  };
  for (const auto& c : cases) {
    const auto r = world.run(pallex, c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args.size();
    if (c.status == 0) {
      // The default answer repeats the verb and the two items after the route. The ring depth
      // shifts them by one, so "submit-job" reads items 2 and 3 and the config verb items 3 and 4.
      const std::size_t at = c.args[0] == "deep-submit-job-config" ? 3 : 2;
      EXPECT_EQ(r.out, "artifact: " + c.args[0] + " " + c.args[at] + " " + c.args[at + 1] +
                           " done\nverdict: ok\nprovider-calls: 1\n");
    }
  }
}

TEST(ScriptedStandIns, ResolverAnswersOnlyItsOneVector) {
  World world;
  // The comment line checks that the resolver skips lines that map nothing.
  world.write("maps/auth.map", "# programs\nveyrin=tools/veyrin\n");
  const auto resolver = (world.standins() / "resolver").string();
  const auto mapped = world.run(resolver, {"resolve-program-path", "maps/auth.map", "me", "veyrin"});
  EXPECT_EQ(mapped.status, 0);
  EXPECT_EQ(mapped.out, "tools/veyrin\n");
  const auto unmapped = world.run(resolver, {"resolve-program-path", "maps/auth.map", "me", "pallex"});
  // Status 1 means a well-formed question without an answer, explained in one line; status 2 below
  // means that the vector itself is wrong, by a missing item or another verb.
  EXPECT_EQ(unmapped.status, 1);
  EXPECT_EQ(std::count(unmapped.err.begin(), unmapped.err.end(), '\n'), 1) << unmapped.err;
  EXPECT_EQ(world.run(resolver, {"resolve-program-path", "maps/auth.map", "veyrin"}).status, 2);
  EXPECT_EQ(world.run(resolver, {"resolve", "maps/auth.map", "me", "veyrin"}).status, 2);
}

// Each call is a separate process, so the numbering and the job states must be kept in the world
// between runs.
TEST(ScriptedStandIns, QuarnKeepsItsJobsAcrossRuns) {
  World world;
  const auto quarn = (world.standins() / "quarn").string();
  const auto out = [&](const std::vector<std::string>& args) { return world.run(quarn, args).out; };
  EXPECT_EQ(out({"submit-job", "mirelant-chat/1", "batch-components/1", "any/1", "1", "charge", "first"}),
            "submitted q-1\n");
  EXPECT_EQ(out({"submit-job", "mirelant-chat/1", "batch-components/1", "any/1", "1", "charge", "second"}),
            "submitted q-2\n");
  EXPECT_EQ(out({"status", "q-9"}), "lost\n");
  // The first nine characters are "worked 1" and its line feed; what follows is not fixed by this
  // test. One pass takes the oldest job, so q-1 is done and q-2 is still queued below.
  EXPECT_EQ(out({"work", "--once"}).substr(0, 9), "worked 1\n");
  EXPECT_EQ(out({"status", "q-1"}), "done\n");
  EXPECT_EQ(out({"status", "q-2"}), "queued\n");
  EXPECT_EQ(out({"cancel", "q-2"}), "cancelled q-2\n");
  EXPECT_EQ(out({"batch-feedback", "q-1", "completed", "70", "frobbits-workboard"}), "batch-feedback: recorded q-1\n");
  EXPECT_EQ(world.run(quarn, {"status"}).status, 2);
}

}  // namespace
}  // namespace corvane::e2e
