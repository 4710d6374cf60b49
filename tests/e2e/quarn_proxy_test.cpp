// The `quarn` proxy: the road by which the local connector reaches Quarn, run end to end
// against the resolver and Quarn stand-ins.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

void configureQuarn(const World& world) {
  world.writeConfig({{"runtime", (world.standins() / "resolver").string()}, {"pallex-authority", "pallex.map"}});
  world.mapProgram("quarn", (world.standins() / "quarn").string());
}

TEST(QuarnProxy, PassesTheVectorAndTheReplyThrough) {
  World world;
  configureQuarn(world);
  world.queueReply("quarn", "submitted q-1\n");
  const auto r = world.run("corvane-agent", {"quarn", "submit-job", "a", "b"});
  EXPECT_EQ(r.out, "submitted q-1\n");
  EXPECT_EQ(r.status, 0);
  const auto calls = world.calls();
  ASSERT_EQ(calls.size(), 2u);
  // Only the two ends of the resolver's vector are pinned; the last words are the map, its section
  // and the program wanted.
  EXPECT_TRUE(calls[0].starts_with("resolver\tresolve-program-path\t")) << calls[0];
  EXPECT_TRUE(calls[0].ends_with("pallex.map\tpallex\tquarn")) << calls[0];
  EXPECT_EQ(calls[1], "quarn\tsubmit-job\ta\tb");
  // The worker program answers the same word the same way.
  world.queueReply("quarn", "ok\n");
  EXPECT_EQ(world.run("frobbits", {"quarn", "status"}).out, "ok\n");
  EXPECT_EQ(world.calls().back(), "quarn\tstatus");
}

TEST(QuarnProxy, ReplyTable) {
  struct Case {
    std::string out;
    int code;
    std::string err;
    std::string report;
  };
  // Outer blanks and line feeds go while inner ones stay, and error output is dropped when the run
  // succeeds. A reply that is one quoted string, with or without parentheses, is unquoted and its
  // escapes decoded; two strings or an object pass unchanged. On a nonzero exit the error text
  // comes first and the output follows with no separator: "bad" and "x" give "badx".
  const Case cases[] = {
      {"\n\n  spaced  out  \n\n", 0, "ignored", "spaced  out"},
      {"\"ok\\ndone\"\n", 0, "", "ok\ndone"},
      {"(\"wrapped\")", 0, "", "wrapped"},
      {"{\"output\": \"x\",\n\"verdict\": \"Success\"}\n", 0, "", "{\"output\": \"x\",\n\"verdict\": \"Success\"}"},
      {"\"a\" \"b\"", 0, "", "\"a\" \"b\""},
      {"x\n", 1, "bad\n", "quarn exited nonzero: badx"},
  };
  World world;
  configureQuarn(world);
  for (const auto& c : cases) {
    // One reply is queued for each run, so a case cannot use up the next one's.
    world.queueReply("quarn", c.out, c.code, c.err);
    const auto r = world.run("corvane-agent", {"quarn", "status"});
    EXPECT_EQ(r.out, c.report + "\n") << c.out;
    EXPECT_EQ(r.status, 0);
  }
}

TEST(QuarnProxy, UnavailableQuarn) {
  World world;
  // Runs before configureQuarn, so the search for the configuration itself fails.
  EXPECT_EQ(world.run("corvane-agent", {"quarn", "status"}).out,
            "quarn-proxy: unavailable: frobbit.config not found near executable or working directory\n");

  configureQuarn(world);
  // The resolver succeeds but names a file that does not exist, which the proxy must notice before
  // it tries to start it.
  world.queueReply("resolver", world.root().string() + "/no-such-quarn\n");
  EXPECT_EQ(world.run("corvane-agent", {"quarn", "status"}).out,
            "quarn-proxy: unavailable: resolved quarn program missing: " + world.root().string() + "/no-such-quarn\n");

  // Here the resolver itself fails, and its error output becomes the reason. The echo word goes
  // through the same lookup, so its report has the same form.
  world.queueReply("resolver", "", 1, "no map\n");
  EXPECT_EQ(world.run("corvane-agent", {"cog-quarn-echo-pipeline"}).out,
            "quarn-proxy: unavailable: resolve-program-path failed for quarn: no map\n");

  // A Quarn that is there but cannot be started is a report too, and the exit status stays 0.
  world.write("not-executable", "#!/bin/sh\necho hi\n");
  ::chmod((world.root() / "not-executable").c_str(), 0644);
  // The file exists, so it passes the test for a missing program and fails only when started, as
  // mode 0644 has no execute bit.
  world.queueReply("resolver", (world.root() / "not-executable").string() + "\n");
  const auto refused = world.run("corvane-agent", {"quarn", "status"});
  // Only the opening words and the file's name are pinned; the rest of the reason is left open.
  EXPECT_EQ(refused.out.rfind("quarn-proxy: unavailable: ", 0), 0u) << refused.out;
  EXPECT_NE(refused.out.find("not-executable"), std::string::npos) << refused.out;
  EXPECT_EQ(refused.status, 0);
}

TEST(QuarnProxy, EchoPipelineRunsOneArgument) {
  World world;
  configureQuarn(world);
  world.queueReply("quarn", "cog-echo-pipeline: ok\nQUARN_RESULT_V2\n");
  const auto r = world.run("corvane-agent", {"cog-quarn-echo-pipeline"});
  EXPECT_EQ(r.out, "cog-echo-pipeline: ok\nQUARN_RESULT_V2\n");
  // The proxy's own word contains "quarn", but Quarn receives the shorter cog-echo-pipeline, and
  // nothing after it.
  EXPECT_EQ(world.calls().back(), "quarn\tcog-echo-pipeline");
}

// The three runs of one chat message, as the local connector makes them, against the stateful
// Quarn stand-in.
TEST(QuarnProxy, ChatMessageRuns) {
  World world;
  configureQuarn(world);
  const auto submitted = world.run("corvane-agent", {"quarn", "submit-job", "mirelant-chat/1", "raw/1", "any/1", "hello"});
  EXPECT_EQ(submitted.out, "submitted q-1\n");
  // Must come between submission and collection, as this is the run that works the job. Its own
  // output is not checked.
  world.run("corvane-agent", {"quarn", "work", "--once"});
  const auto collected = world.run("corvane-agent", {"quarn", "collect", "q-1"});
  EXPECT_TRUE(collected.out.starts_with("{\"output\":")) << collected.out;
  EXPECT_NE(collected.out.find("\"verdict\""), std::string::npos) << collected.out;
  const auto learning = world.run("corvane-agent", {"quarn", "batch-learning"});
  // Only the labels are checked, so the learned figures may change without breaking the test.
  EXPECT_NE(learning.out.find("batch-learning:"), std::string::npos);
  EXPECT_NE(learning.out.find("learned-work-limit:"), std::string::npos);
}

}  // namespace
}  // namespace corvane::e2e
