// The live trial axes against the Pallex stand-in, run in-process: the job vectors of the
// compiler, intelligence and taskflow axes, offline replies, the plan file handed to
// "accelerate-file" and its clean-up, and the taskflow judge.
#include <gtest/gtest.h>

#include <algorithm>

#include "call_log.hpp"
#include "corvane/core/text.hpp"
#include "frobbit/header.hpp"
#include "frobbits/academy/curriculum.hpp"
#include "frobbits/academy/trials.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/catalog/seeds.hpp"
#include "frobbits/drills/data.hpp"
#include "frobbits/seeds/soft.hpp"
#include "frobbits/workboard/policy.hpp"
#include "harness.hpp"
#include "ring/directive_snippets.hpp"

namespace corvane::e2e {
namespace {

using frobbits::academy::TrialAxisResult;
using frobbits::academy::TrialSuite;

const std::string kLiveGear = "provider-calls: 1\nquarn-route: pallex.deep-ring\nverdict-escape: 0\n";

// The name must be among the seed agents, since the search result is used without a check. The
// agent is returned as a copy.
frobbits::FrobbitOperator seedAgent(const std::string& name) {
  const auto& agents = frobbits::seedAgents();
  return *std::find_if(agents.begin(), agents.end(), [&](const auto& a) { return a.operatorName == name; });
}

// The id must name a known suite. The result is a copy, so a test can hold or change it freely.
TrialSuite suiteNamed(const std::string& id) { return *frobbits::academy::lookupTrialSuite(id); }

class TrialAxes : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
  }
  std::vector<std::string> pallexCalls() const { return world_.callsOf("pallex"); }
  bool leftTrialFile() const {
    // With an error code, a missing tmp directory gives an empty walk instead of an exception, so
    // it counts as no file left.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(world_.root() / "tmp", ec))
      if (e.path().filename().string().starts_with("frobbits-academy-trial-")) return true;
    return false;
  }
  World world_;
  frobbits::FrobbitOperator agent_ = seedAgent("patchbit");
};

TEST_F(TrialAxes, CompilerAxisSendsOneGovernedFixJobPerDrill) {
  TrialSuite suite = suiteNamed("frobbit-foundation-suite");
  const InWorld in(world_);
  const auto r = frobbits::academy::runTrialCompileAxis(agent_, suite);
  // This axis joins the agent's charge and the system header with a line feed and passes both
  // through the mandatory directives. The intelligence axis below sends the bare charge.
  const std::string charge = logged(
      ring::applyMandatoryDirectives(frobbits::workboard::agentIntelligenceCharge(agent_) + "\n" +
                                     frobbit::frobbitSystemHeader()));
  const auto calls = pallexCalls();
  ASSERT_EQ(calls.size(), suite.trialDrillIds.size());
  // Calls are compared by position, so the jobs must go out in the order of the suite's drill ids.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const auto drill = *std::find_if(frobbits::drills::compileDrills().begin(), frobbits::drills::compileDrills().end(),
                                     [&](const auto& d) { return d.drillId == suite.trialDrillIds[i]; });
    EXPECT_EQ(calls[i], "deep-submit-job\tmirelant-chat/1\traw/1\tgoverned-fix/1\t2\t" + charge + "\t" +
                            logged(frobbits::drills::drillPrompt(drill)));
  }
  EXPECT_EQ(r.trialAxisName, "compiler");
  EXPECT_TRUE(r.trialAxisOnline);
  EXPECT_TRUE(r.trialAxisReport.starts_with("compiler-axis:\n  drill-hs-101 score=")) << r.trialAxisReport;
  // The heading uses one of the three line feeds, which leaves two for everything after it.
  EXPECT_EQ(std::count(r.trialAxisReport.begin(), r.trialAxisReport.end(), '\n'), 3);
}

TEST_F(TrialAxes, CompilerAxisOfflineReplyAndUnknownDrills) {
  world_.queueReply("pallex", "artifact: ACTION: replace\nverdict: ok\n");  // no telemetry at all
  TrialSuite suite;
  suite.trialSuiteId = "frobbit-foundation-suite";
  suite.trialDrillIds = {"drill-nope", "drill-hs-101"};
  const InWorld in(world_);
  const auto r = frobbits::academy::runTrialCompileAxis(agent_, suite);
  // Two ids but one call: the unknown drill is passed over without a job, and the report goes
  // straight from the heading to the other drill's failure.
  EXPECT_EQ(pallexCalls().size(), 1u);
  EXPECT_EQ(r.trialAxisScore, 0);
  EXPECT_FALSE(r.trialAxisOnline);
  EXPECT_TRUE(r.trialAxisReport.starts_with("compiler-axis:\n  failed: offline evidence rejected (deep)\n"))
      << r.trialAxisReport;

  // With no drills the score is 0 but the axis stays online, because no reply was rejected. A
  // score of 0 therefore does not by itself mean offline.
  suite.trialDrillIds = {};
  EXPECT_EQ(frobbits::academy::runTrialCompileAxis(agent_, suite),
            (TrialAxisResult{"compiler", 0, true, "compiler-axis:\n"}));
  EXPECT_EQ(pallexCalls().size(), 1u);
}

TEST_F(TrialAxes, IntelligenceAxisRunsTheListedScenarios) {
  // The blank after the 2 keeps the rule from matching a scenario numbered 20 or higher.
  world_.addReplyRule("pallex", "deep-submit-job", "seed-level-2/1", "Level-2 seed scenario 2 ",
                      {kLiveGear + "artifact: PHASE-INJECT:\nx\nINNER-REPORTS:\ny\nPHASE-COALESCE:\nz\nFINAL:\nw\n"
                                   "verdict: ok\n"});
  TrialSuite suite;
  // The number must exist in the level-2 seeds, as the search result is used unchecked.
  const auto scenario = [](std::int64_t n) {
    const auto& all = frobbits::catalog::seedLevel2();
    return *std::find_if(all.begin(), all.end(), [&](const auto& s) { return s.scenarioNumber == n; });
  };
  const InWorld in(world_);
  suite.trialScenarioIds = {7, 2};
  const auto r = frobbits::academy::runTrialIntelligenceAxis(agent_, suite);
  auto calls = pallexCalls();
  // Scenario 7 comes first in the list yet sends no job, so the only call is for scenario 2.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "deep-submit-job\tmirelant-chat/1\tseed-level-2/1\tseed-report/1\t2\t" +
                          logged(frobbits::workboard::agentIntelligenceCharge(agent_)) + "\t" +
                          logged(frobbits::seeds::seedScenarioPrompt(scenario(2))));
  EXPECT_EQ(r.trialAxisName, "intelligence");
  // The axis is offline even though scenario 2's reply carried the live gear lines and earned
  // points. A positive score does not prove an online axis.
  EXPECT_FALSE(r.trialAxisOnline);
  EXPECT_GT(r.trialAxisScore, 0);
  // The axis score equals scenario 2's own score, so scenario 7 does not pull it down.
  EXPECT_TRUE(r.trialAxisReport.starts_with("intelligence-axis:\n  scenario-2 score=" +
                                            std::to_string(r.trialAxisScore) + " structure=True "))
      << r.trialAxisReport;

  // Scenario 3 gets the stand-in's plain reply, which carries no route: offline, twice.
  suite.trialScenarioIds = {3, 3};
  const auto twice = frobbits::academy::runTrialIntelligenceAxis(agent_, suite);
  calls = pallexCalls();
  // One call from the first run plus two from this one: a repeated id is not collapsed, and it
  // sends the same vector again.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1], calls[2]);
  EXPECT_NE(calls[1].find(logged(frobbits::seeds::seedScenarioPrompt(scenario(3)))), std::string::npos);
  EXPECT_EQ(twice.trialAxisScore, 0);
  EXPECT_FALSE(twice.trialAxisOnline);
  // Position 19 is just past the heading: "intelligence-axis:" has 18 characters and the line feed
  // makes 19. The failure is thus the first line of the body.
  EXPECT_EQ(twice.trialAxisReport.find("  failed: offline evidence rejected (deep)\n"), 19u) << twice.trialAxisReport;

  // An empty list behaves as on the compiler axis: score 0, online, and no further call.
  suite.trialScenarioIds = {};
  EXPECT_EQ(frobbits::academy::runTrialIntelligenceAxis(agent_, suite),
            (TrialAxisResult{"intelligence", 0, true, "intelligence-axis:\n"}));
  EXPECT_EQ(pallexCalls().size(), 3u);
}

TEST_F(TrialAxes, TaskflowAxisPlansThroughAFileAndIsJudged) {
  world_.addReplyRule("pallex", "deep-submit-job", "quality-rubric/1", "CANDIDATE TASKFLOW:",
                      {kLiveGear + "artifact: DIMENSION correctness: 8\nDIMENSION completeness: 8\n"
                                   "DIMENSION decomposition: 9\nDIMENSION verification: 8\nDIMENSION insight: 8\n"
                                   "verdict: ok\n"});
  const auto suite = suiteNamed("vadire-qualification-suite");
  TrialAxisResult r;
  {
    const InWorld in(world_);
    r = frobbits::academy::runTrialTaskflowAxis(agent_, suite);
  }
  const auto calls = pallexCalls();
  ASSERT_EQ(calls.size(), 2u);
  const auto accelerate = tabFields(calls[0]);
  ASSERT_EQ(accelerate.size(), 2u);
  EXPECT_EQ(accelerate[0], "accelerate-file");
  EXPECT_TRUE(fs::path(accelerate[1]).filename().string().starts_with("frobbits-academy-trial-"));
  EXPECT_FALSE(fs::exists(accelerate[1]));
  EXPECT_FALSE(leftTrialFile());

  const std::string plan = world_.read("standin-world/pallex/captures/0001.txt");
  EXPECT_EQ(plan, accelerator::renderLinearPlan(frobbits::academy::trialTaskflowPlan(agent_, suite)));
  EXPECT_NE(plan.find("QX_FORK_ACCELERATOR_V1"), std::string::npos);
  EXPECT_NE(plan.find("academy-vadire-qualification-suite"), std::string::npos);

  // The judge gets a fixed assessor charge in place of the agent's own. The candidate it judges is
  // the output of the plan call, here "accelerate-file: ok", and not the plan text.
  EXPECT_EQ(calls[1], "deep-submit-job\tmirelant-chat/1\tquality-rubric/1\tquality-scores/1\t2\t"
                      "Independent fixed assessor. Judge dimensions: correctness completeness decomposition "
                      "verification insight\t" +
                          logged("TASKFLOW SPECIFICATION:\n" + suite.trialSuiteTitle +
                                 "\nCANDIDATE TASKFLOW:\naccelerate-file: ok\n"));
  EXPECT_EQ(r.trialAxisName, "taskflow");
  // The scores 8 8 9 8 8 add up to 41, a plain mean of 8.2, yet the axis gives 80 and not 82. Do
  // not derive the expected value from the mean.
  EXPECT_EQ(r.trialAxisScore, 80);
  EXPECT_TRUE(r.trialAxisOnline);
  EXPECT_TRUE(r.trialAxisReport.starts_with("taskflow-axis:\naccelerate-file: ok\nquality-assessment:\nDIMENSION "))
      << r.trialAxisReport;
}

TEST_F(TrialAxes, TaskflowJudgeFailures) {
  const auto suite = suiteNamed("vadire-qualification-suite");
  const InWorld in(world_);
  // The stand-in's own rubric reply names no route: not live deep evidence.
  const auto offline = frobbits::academy::runTrialTaskflowAxis(agent_, suite);
  // The plan call succeeded, but without an accepted judgement the axis scores 0 and is offline.
  EXPECT_EQ(offline.trialAxisScore, 0);
  EXPECT_FALSE(offline.trialAxisOnline);
  EXPECT_TRUE(offline.trialAxisReport.starts_with(
      "taskflow-axis:\naccelerate-file: ok\njudge-error: offline evidence rejected (deep)\n"))
      << offline.trialAxisReport;

  // The queue is used in order: the plan call takes the exit status 3, the judge takes the reply
  // without an artifact.
  world_.queueReply("pallex", "plan failed", 3);
  world_.queueReply("pallex", "verdict: ok\n");
  const auto noArtifact = frobbits::academy::runTrialTaskflowAxis(agent_, suite);
  EXPECT_EQ(noArtifact.trialAxisScore, 0);
  EXPECT_FALSE(noArtifact.trialAxisOnline);
  // A plan call that exits nonzero does not stop the axis: its error text takes the place of the
  // output, the judge is still asked, and the report holds both failures.
  EXPECT_TRUE(noArtifact.trialAxisReport.starts_with("taskflow-axis:\npallex exited nonzero: "))
      << noArtifact.trialAxisReport;
  EXPECT_TRUE(noArtifact.trialAxisReport.ends_with("\njudge-error: pallex deep-submit-job failed: verdict: ok\n"))
      << noArtifact.trialAxisReport;
  // Covers both runs above, so the plan file is removed after a nonzero exit too.
  EXPECT_FALSE(leftTrialFile());
}

TEST_F(TrialAxes, TaskflowWithoutPallex) {
  const auto suite = suiteNamed("vadire-qualification-suite");
  world_.write("standin-world/programs.map", "");  // the resolver knows no Pallex
  {
    const InWorld in(world_);
    const auto r = frobbits::academy::runTrialTaskflowAxis(agent_, suite);
    EXPECT_EQ(r.trialAxisScore, 0);
    EXPECT_FALSE(r.trialAxisOnline);
    EXPECT_TRUE(r.trialAxisReport.starts_with("taskflow-axis: ")) << r.trialAxisReport;
    // When Pallex cannot be resolved the reason stands on the heading's own line and the report
    // ends there, with no judge section.
    EXPECT_EQ(r.trialAxisReport.find('\n'), std::string::npos) << r.trialAxisReport;
  }
  EXPECT_TRUE(pallexCalls().empty());
  EXPECT_FALSE(leftTrialFile());

  // A Pallex that resolves but cannot be started.
  world_.write("app/broken-pallex", "not a program\n");
  world_.write("standin-world/programs.map", "pallex=" + (world_.root() / "app" / "broken-pallex").string() + "\n");
  {
    const InWorld in(world_);
    // Unlike an unresolved Pallex, one that fails to start ends in an exception and not in a
    // report. Callers have to expect both.
    EXPECT_ANY_THROW(frobbits::academy::runTrialTaskflowAxis(agent_, suite));
  }
  // The plan file must also be cleaned up when the exception leaves the axis.
  EXPECT_FALSE(leftTrialFile());
}

}  // namespace
}  // namespace corvane::e2e
