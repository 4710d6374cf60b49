// The Pallex job entry points against the Pallex stand-in, run in this process.
#include <gtest/gtest.h>

#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "call_log.hpp"
#include "harness.hpp"
#include "ring/directive_snippets.hpp"

namespace corvane::e2e {
namespace {

class PallexJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
    in_.emplace(world_);
  }
  std::vector<std::string> pallexCalls() const { return world_.callsOf("pallex"); }
  World world_;
  // Optional so that it can be built in SetUp once the configuration is written. Being declared
  // after world_, it is destroyed first, while the World it was given still exists.
  std::optional<InWorld> in_;
};

TEST_F(PallexJobs, VectorsOfTheEntryPoints) {
  EXPECT_EQ(frobbit::chatViaPallex("", "q").value(), "submit-job raw/1 any/1 done\n");
  // The config number and the budget are treated differently: 0 is sent as it is, while the budget
  // of -3 is raised to 1, as calls[1] shows.
  const auto fix = frobbit::chatViaPallexFixConfig(0, -3, " c ", "");
  ASSERT_TRUE(fix.ok()) << fix.error();
  EXPECT_EQ(fix.value(), "deep-submit-job-config raw/1 governed-fix/1 done\n");
  (void)frobbit::chatSeedLevel2ViaPallex(" \t", "line 1\nline 2");
  (void)frobbit::submitQuarnJobViaPallexEvalConfig(-2, 3, "p/1", "c/1", "charge", "x");
  (void)frobbit::chatViaPallexFixBudget(1, "h", "y");

  // The charge is trimmed before it is placed under the directives, so " c " ends up as a last
  // line of just "c".
  const std::string directives = ring::applyMandatoryDirectives(" c ");
  const auto lines = lineFeedLines(directives);
  ASSERT_EQ(lines.size(), 20u);  // nineteen directive lines, then the charge
  EXPECT_EQ(lines.back(), "c");
  const auto calls = pallexCalls();
  ASSERT_EQ(calls.size(), 5u);
  // An empty charge travels as "-", which keeps its place in the vector; calls[2] shows the same
  // for a charge of blanks only. An empty payload stays empty, hence the trailing tab in calls[1].
  EXPECT_EQ(calls[0], "submit-job\tmirelant-chat/1\traw/1\tany/1\t2\t-\tq");
  EXPECT_EQ(calls[1], "deep-submit-job-config\t0\tmirelant-chat/1\traw/1\tgoverned-fix/1\t1\t" + logged(directives) + "\t");
  EXPECT_EQ(calls[2], "deep-submit-job\tmirelant-chat/1\tseed-level-2/1\tseed-report/1\t2\t-\tline 1\\nline 2");
  // A negative config number is passed on unchanged, here -2, followed later by the budget 3.
  EXPECT_EQ(calls[3], "deep-submit-job-config\t-2\tmirelant-chat/1\tp/1\tc/1\t3\tcharge\tx");
  EXPECT_EQ(calls[4], "deep-submit-job\tmirelant-chat/1\traw/1\tgoverned-fix/1\t1\t" +
                          logged(ring::applyMandatoryDirectives("h")) + "\ty");
}

TEST_F(PallexJobs, EvalEntriesGiveTheWholeResult) {
  const auto r = frobbit::chatSeedViaPallexEval(" keep  ", "Capital of France?");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value(), (frobbit::PallexSubmitResult{"submit-job seed-level-1/1 seed-answer/1 done\n", {"provider-calls: 1"}}));
  // The plain entry returns just the artifact text of the result that the eval entry gives whole.
  EXPECT_EQ(frobbit::chatSeedViaPallex("", "x").value(), r->submitArtifact);
  // A charge that holds more than blanks keeps its outer blanks here, unlike one that goes through
  // the mandatory directives.
  EXPECT_EQ(pallexCalls().front(), "submit-job\tmirelant-chat/1\tseed-level-1/1\tseed-answer/1\t2\t keep  \tCapital of France?");
}

TEST_F(PallexJobs, FailuresCarryTheWholeText) {
  // With exit code 0 a run still fails if no line begins with a reply key: the indented "job-id:"
  // and "artifact:" lines do not count. The message keeps the whole output except its last line
  // feed.
  const struct {
    std::string out, err;
    int code;
    bool deepConfig;
    std::string message;
  } cases[] = {
      {"verdict: ok\n job-id: 1\n", "", 0, false, "pallex submit-job failed: verdict: ok\n job-id: 1"},
      {"x\n artifact: indented\n", "", 0, true, "pallex deep-submit-job-config failed: x\n artifact: indented"},
      // A failed run is a failure even when its output holds a reply line.
      {"note\nartifact: x\n", "", 1, false, "pallex submit-job failed: pallex exited nonzero: note\nartifact: x"},
      {"", "warn\nartifact: y\n", 1, false, "pallex submit-job failed: pallex exited nonzero: warn\nartifact: y"},
      {"artifact: z\n", "", 3, true, "pallex deep-submit-job-config failed: pallex exited nonzero: artifact: z"},
  };
  for (const auto& c : cases) {
    // queueReply takes the exit code before the error text, the reverse of their order in the
    // table.
    world_.queueReply("pallex", c.out, c.code, c.err);
    // The two entries submit under different verbs, and the message must name the verb that was
    // used.
    const auto r = c.deepConfig ? frobbit::submitQuarnJobViaPallexEvalConfig(1, 2, "raw/1", "any/1", "", "p")
                                : frobbit::submitQuarnJobViaPallexEval("submit-job", "raw/1", "any/1", "", "p");
    ASSERT_FALSE(r.ok()) << c.out;
    EXPECT_EQ(r.error(), c.message);
  }
  // The artifact entries pass the message on unchanged.
  world_.queueReply("pallex", "no artifact\n");
  EXPECT_EQ(frobbit::chatViaPallex("", "q").error(), "pallex submit-job failed: no artifact");
}

TEST_F(PallexJobs, BudgetsAndResolutionFailures) {
  for (std::int64_t budget : {0, -5, 1, 3}) (void)frobbit::submitQuarnJobViaPallexBudget(budget, "submit-job", "r/1", "a/1", "", "");
  const auto calls = pallexCalls();
  ASSERT_EQ(calls.size(), 4u);
  // Budgets below 1 are raised to 1: 0, -5, 1 and 3 are sent as 1, 1, 1 and 3.
  const char* sent[] = {"1", "1", "1", "3"};
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(calls[i], std::string("submit-job\tmirelant-chat/1\tr/1\ta/1\t") + sent[i] + "\t-\t") << i;

  // Rewriting the file without pallex-authority affects the very next call, so the configuration
  // is not kept from the calls above. The message names both keys though one is still present.
  world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}});
  EXPECT_EQ(frobbit::chatViaPallex("", "q").error(), "frobbit.config missing pallex-authority= or runtime= entries");
}

}  // namespace
}  // namespace corvane::e2e
