// The implementation round, run in this process against the stand-ins: the nine outcomes, the
// implementation turn sent to Pallex, and the fork patch and diff landings through Veyrin.
#include "frobbit/implementation_loop.hpp"

#include <gtest/gtest.h>

#include "loop_world.hpp"

namespace corvane::e2e {
namespace {

using frobbit::FrobbitReport;

// The report of the first compile loop on the repaired project: one clean attempt.
std::string cleanLoopTranscript() {
  // The tests compare this text exactly or as a prefix, so it must match the loop's report down to
  // the line feeds. Its closing blank line is followed by the "\nimplementation..." part that the
  // round appends.
  return "attempt: 1\nbuild-evidence:\n[1 of 2] Compiling Greeting ( src/Greeting.hs, nothing )\n[2 of 2] Compiling "
         "Main ( src/Main.hs, nothing )\n\nsource-evidence:\n\npallex-proposal:\n\nveyrin-effect:\nbuild: clean\n"
         "memory-writeback: none\n\n";
}

class ImplementationRound : public LoopWorld {
 protected:
  // The base set-up has to come first, since repair works on the project it prepares. The tests
  // below rely on the first loop building clean unless they queue a failing build.
  void SetUp() override {
    LoopWorld::SetUp();
    repair();
  }
};

// Runs the plain loop and then the round against the same failing build, and compares the two
// reports field by field. A baseline that fails must come back unchanged, with no implementation
// part added and no turn sent to Pallex.
TEST_F(ImplementationRound, AFailedBaselineIsTheRound) {
  world_.queueReply("veyrin/vaziroz", "error: the linker failed\n", 1);
  const FrobbitReport r1 = frobbit::runFrobbitLoop(config(3));
  // Clears the calls of the plain loop, so the counts at the end belong to the round alone.
  fs::remove(world_.callLog());
  // The failing build is queued a second time because the first one was meant for the plain loop
  // above.
  world_.queueReply("veyrin/vaziroz", "error: the linker failed\n", 1);
  const FrobbitReport round = frobbit::runFrobbitImplementation(config(3));
  EXPECT_EQ(round.grSucceeded, r1.grSucceeded);
  EXPECT_EQ(round.grRepairCount, r1.grRepairCount);
  EXPECT_EQ(round.grTranscript, r1.grTranscript);
  EXPECT_EQ(callsOf("resolver").size(), 1u);  // the first loop's own resolution only
  EXPECT_TRUE(callsOf("pallex").empty());
}

TEST_F(ImplementationRound, VeyrinUnavailableAfterTheBaseline) {
  // The two replies are used in order: the first lets the baseline loop find Veyrin, the second
  // makes the round's own lookup fail after that loop has finished clean.
  world_.queueReply("resolver", veyrin() + "\n");
  world_.queueReply("resolver", "", 1, "resolver: the program map is locked\n");
  const auto round = frobbit::runFrobbitImplementation(config(3));
  EXPECT_FALSE(round.grSucceeded);
  // Compared as a whole, so the test also fails if the round writes anything after the resolver's
  // message; the message's own line feed does not appear in the report.
  EXPECT_EQ(round.grTranscript, cleanLoopTranscript() +
                                    "\nimplementation: Veyrin unavailable\nresolve-program-path failed for veyrin: "
                                    "resolver: the program map is locked");
  EXPECT_TRUE(callsOf("pallex").empty());
}

TEST_F(ImplementationRound, TheImplementationTurn) {
  // The budget sent follows gcIterationMax but is at least 1 here: a maximum of 0 is sent as "1"
  // and 5 as "5". gcDeepBudget is set to 11 below, so a turn that took its budget from there would
  // not match either case.
  const struct {
    std::int64_t ringDepth, iterationMax;
    const char* budget;
  } cases[] = {{0, 0, "1"}, {3, 5, "5"}};
  for (const auto& c : cases) {
    fs::remove(world_.callLog());
    // This is not wrapped by pallexReply like the usable replies in the other tests, so the round
    // stops after one call and the arguments of that call can be checked alone.
    world_.queueReply("pallex", "no answer today\n");
    // The local variable hides the fixture's config function even in its own initialiser, hence
    // the this->.
    FrobbitConfig config = this->config(3);
    config.gcRingDepth = c.ringDepth;
    config.gcIterationMax = c.iterationMax;
    config.gcDeepBudget = 11;
    config.gcTaskContext = "add a farewell\n";
    const auto round = frobbit::runFrobbitImplementation(config);
    EXPECT_EQ(round.grTranscript, cleanLoopTranscript() +
                                      "\nimplementation: Pallex intelligence failed\npallex deep-submit-job-config "
                                      "failed: no answer today");
    const auto jobs = callsOf("pallex");
    // Stops the test here if the count is wrong, since the next check indexes the first job.
    ASSERT_EQ(jobs.size(), 1u);
    // Pins the whole argument vector and its order. Header and prompt come from the library's own
    // functions, so this checks that they are sent for this configuration, not how they are
    // worded.
    EXPECT_EQ(jobs[0], (std::vector<std::string>{"deep-submit-job-config", std::to_string(c.ringDepth),
                                                 "mirelant-chat/1", "governed-implementation/1", "any/1", c.budget,
                                                 std::string(frobbit::implementationSystemHeader()),
                                                 frobbit::implementationPrompt(config)}));
  }
}

// Goes through replies that must not land. In each case the report has the clean first loop, the
// proposal as received, one provider call and an effect that begins with the given text, and the
// repair count stays 0.
TEST_F(ImplementationRound, TheOutcomesAfterTheTurn) {
  const std::string fork = fixtureText("proposals/fork-json-patch.json");
  const std::string oneLineFork = R"({"format":"QX_FORK_JSON_PATCH_V1","agent":"x","title":"t","files":[]})";
  const std::string diff = fixtureText("proposals/hs-unified-diff-patch.json");
  const std::string fullFile = std::string("```hs\n") + kFixedGreeting + "```";
  // A complete fork patch followed by a Haskell import. The expected refusal shows that the
  // shielding check wins over the fork patch format.
  const std::string shieldingFork = fork + "import Data.Char (toUpper)";
  const struct {
    const char* name;
    std::string reply;
    std::vector<std::pair<std::string, int>> landingAnswer;  // scripted answer of the landing verb
    std::string effectStart;  // the block's effect begins so
    bool landed;
  } cases[] = {
      {"shielding, even in a fork patch", shieldingFork, {}, "Veyrin landing refused: shielding proposal", false},
      {"a one-line fork patch", oneLineFork, {}, "invalid QX_FORK_JSON_PATCH_V1: invalid JSON: ", false},
      {"a fenced fork patch", "```json\n" + fork + "```", {}, "invalid QX_FORK_JSON_PATCH_V1: ", false},
      {"a full file", fullFile, {}, "full-file implementation proposal rejected; return governed JSON", false},
      {"declined", fixtureText("proposals/hs-unified-diff-needs-context.json"), {},
       "Pallex returned NEEDS-CONTEXT/CANNOT-FIX", false},
      {"a marker with exit 1", diff, {{"hs-json-diff-submit: ok\n", 1}}, "hs-json-diff-submit: ok", false},
      {"exit 0 without a marker", diff, {{"queued for review\n", 0}}, "queued for review", false},
      {"a refused diff", diff, {}, "hs-json-diff-submit: refused: diff does not apply", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one world, so the log is cleared to keep the calls of one case from counting
    // in the next.
    fs::remove(world_.callLog());
    world_.queueReply("pallex", pallexReply(c.reply));
    for (const auto& [out, code] : c.landingAnswer) world_.queueReply("veyrin/hs-json-diff-submit", out, code);
    FrobbitConfig config = this->config(3);
    config.gcLandingMode = frobbit::LandingMode::LandAuto;
    const auto round = frobbit::runFrobbitImplementation(config);
    EXPECT_FALSE(round.grSucceeded);
    EXPECT_EQ(round.grRepairCount, 0);
    // The artifact is the reply's lines, each with its line feed.
    const std::string proposal = c.reply.ends_with('\n') ? c.reply : c.reply + "\n";
    // Only the beginning is pinned, because what follows effectStart, such as the details of a
    // JSON error, may vary. The full-file reply ends in a fence without a line feed, so one is
    // added to it here.
    EXPECT_TRUE(round.grTranscript.starts_with(cleanLoopTranscript() + "\nimplementation-pallex-proposal:\n" +
                                               proposal + "\nimplementation-telemetry:\nprovider-calls: 1\n\n"
                                               "implementation-veyrin-effect:\n" + c.effectStart))
        << round.grTranscript;
    EXPECT_TRUE(round.grTranscript.ends_with("\n"));
    // Nothing after the first loop's build: no second loop.
    EXPECT_EQ(buildsRun(), 1u);
    // The temporary proposal files must be gone after a failed landing too.
    EXPECT_TRUE(leftoverProposalFiles(world_).empty());
  }
}

TEST_F(ImplementationRound, AForkPatchLandsWithTheLaneAgent) {
  const std::string fork = fixtureText("proposals/fork-json-patch.json");
  // Without a lane agent the landed patch is expected to name "frobbit". The last case cuts the
  // patch at its closing brace and adds a note holding the diff tag, so the reply carries both
  // tags and must still land as a fork patch.
  const struct {
    const char* name;
    std::optional<std::string> agent;
    std::string reply;
    std::string expectedAgent;
  } cases[] = {
      {"no lane agent", std::nullopt, fork, "frobbit"},
      {"a lane agent", "lane-7", fork, "lane-7"},
      {"fork and diff tags", "lane-7", fork.substr(0, fork.rfind('}')) + ",\n  \"note\": \"QX_HS_UNIFIED_DIFF_V1\"\n}",
       "lane-7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(world_.callLog());
    // Both the landing log and the landed file are removed first; left over from the case before,
    // they would let this one pass without a landing. Removing a file that is not there is no
    // error.
    fs::remove(world_.standinWorld() / "veyrin/assist-submit.log");
    fs::remove(world_.root() / "proj/src/Farewell.hs");
    world_.queueReply("pallex", pallexReply(c.reply));
    FrobbitConfig config = this->config(3);
    config.gcBrannockAgent = c.agent;
    const auto round = frobbit::runFrobbitImplementation(config);
    EXPECT_TRUE(round.grSucceeded) << round.grTranscript;
    EXPECT_EQ(round.grRepairCount, 1);
    EXPECT_TRUE(world_.pathExists("proj/src/Farewell.hs"));
    // Veyrin got the normalised patch; the block shows the reply as it arrived.
    const auto landed = files::readText(world_.standinWorld() / "veyrin/assist-submit.log").value();
    // The reply itself names "brannock-7" as agent, so finding the expected name here shows that
    // the field was replaced before landing.
    EXPECT_NE(landed.find("\"agent\":\"" + c.expectedAgent + "\""), std::string::npos) << landed;
    EXPECT_EQ(landed.find('\n'), landed.size() - 1);  // one compact line
    EXPECT_NE(round.grTranscript.find("implementation-pallex-proposal:\n{\n  \"format\": \"QX_FORK_JSON_PATCH_V1\",\n"
                                      "  \"agent\": \"brannock-7\",\n"),
              std::string::npos);
    // The second loop follows directly after the effect, and its attempts are numbered from 1
    // again.
    EXPECT_NE(round.grTranscript.find("implementation-veyrin-effect:\nassist-submit: ok\n\n\nattempt: 1\n"),
              std::string::npos);
    // Searches the whole argument vector because the optional --agent shifts positions. If several
    // calls match, the last one is kept.
    std::vector<std::string> landing;
    for (const auto& call : callsOf("veyrin"))
      if (std::find(call.begin(), call.end(), "assist-submit") != call.end()) landing = call;
    ASSERT_FALSE(landing.empty());
    // The flag is passed only when a lane agent is configured, although the patch itself carries
    // an agent name in both situations.
    EXPECT_EQ(std::find(landing.begin(), landing.end(), "--agent") != landing.end(), c.agent.has_value());
    const std::string file = landing.back();
    EXPECT_TRUE(fs::path(file).filename().string().starts_with("frobbit-proposed-"));
    // The file is there while the second loop builds, and gone afterwards.
    const auto seen = files::readLines(world_.standinWorld() / "veyrin/proposal-files.log").value();
    // This log is not cleared between cases, so its last line is the one that belongs to the
    // current case.
    EXPECT_EQ(seen.back(), "vaziroz\t" + file);
    EXPECT_TRUE(leftoverProposalFiles(world_).empty());
  }
}

// Prose with neither format tag is treated as a diff. The landing mode picks the verb:
// LandDiffApply uses hs-json-diff-apply, LandProposedFile uses hs-json-diff-submit. The queued
// "ok" decides the outcome, since the text is no real diff.
TEST_F(ImplementationRound, AnAmbiguousReplyLandsAsADiff) {
  for (const auto mode : {frobbit::LandingMode::LandDiffApply, frobbit::LandingMode::LandProposedFile}) {
    fs::remove(world_.callLog());
    world_.queueReply("pallex", pallexReply("Let me think about the farewell."));
    const std::string verb = mode == frobbit::LandingMode::LandDiffApply ? "hs-json-diff-apply" : "hs-json-diff-submit";
    world_.queueReply("veyrin/" + verb, verb + ": ok\n");
    FrobbitConfig config = this->config(3);
    config.gcLandingMode = mode;
    const auto round = frobbit::runFrobbitImplementation(config);
    EXPECT_TRUE(round.grSucceeded);
    std::vector<std::string> landing;
    for (const auto& call : callsOf("veyrin"))
      if (call[4] == verb) landing.assign(call.begin() + 4, call.end());
    // Counted from the verb on: apply takes the file alone, which makes 2 entries, while submit
    // also takes a title, which makes 3.
    ASSERT_EQ(landing.size(), mode == frobbit::LandingMode::LandDiffApply ? 2u : 3u);
    EXPECT_TRUE(fs::path(landing[1]).filename().string().starts_with("frobbit-unified-diff-"));
    if (landing.size() == 3) {
      EXPECT_EQ(landing[2], "frobbit governed implementation");
    }
  }
}

TEST_F(ImplementationRound, ASecondLoopThatFailsKeepsTheLanding) {
  // The patch adds a module that the fixture build rejects; the second loop's fix is declined.
  const std::string patch =
      "{\n  \"format\": \"QX_FORK_JSON_PATCH_V1\",\n  \"agent\": \"x\",\n  \"title\": \"t\",\n  \"files\": [{\"op\": "
      "\"upsert\", \"path\": \"src/Extra.hs\", \"content\": \"module Extra where\\nx = salutaton\\n\"}]\n}";
  // Queue order matters: the first reply answers the implementation turn, the second the repair
  // request of the loop that follows the landing.
  world_.queueReply("pallex", pallexReply(patch));
  world_.queueReply("pallex", pallexReply(fixtureText("proposals/hs-unified-diff-needs-context.json")));
  const auto round = frobbit::runFrobbitImplementation(config(3));
  EXPECT_FALSE(round.grSucceeded);
  // The landing counts as a repair even though the round as a whole fails.
  EXPECT_GE(round.grRepairCount, 1);
  EXPECT_TRUE(round.grTranscript.ends_with("effect: Pallex returned NEEDS-CONTEXT/CANNOT-FIX\n\n"));
  EXPECT_TRUE(leftoverProposalFiles(world_).empty());
}

}  // namespace
}  // namespace corvane::e2e
