/*
 * Exercises how trial runs turn drill turns, scenario turns, landing loops and a judge's
 * assessment into whole-number scores, an online flag and report text. The first tests feed
 * hand-built turns to the scoring and rendering functions. The fixture tests then drive the landed
 * axis through injected set-up, run and record steps that share state through the fixture's
 * members. The rest cover a temporary file lent to a callback, the taskflow judgement and plan,
 * and the driver that runs four axes in turn.
 */
#include "frobbits/academy/trials.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvane/core/files.hpp"
#include "evaluation_root_test_base.hpp"
#include "frobbits/academy/progression.hpp"
#include "frobbits/evidence/online.hpp"
#include "frobbits/workboard/policy.hpp"

namespace frobbits::academy {
namespace {

using corvane::fail;
using frobbit::HeaderVariant;
namespace fs = std::filesystem;

CompileDrill drillWith(std::size_t expected) {
  CompileDrill d;
  d.drillId = "drill-hs-101";
  d.drillExpectedSignals.assign(expected, "sig");
  d.drillAntiSignals = {"anti"};
  return d;
}

DrillTurn drillTurn(std::size_t expected, bool online, bool action, std::int64_t hits, std::int64_t anti) {
  DrillTurn t;
  t.drillTurnDrill = drillWith(expected);
  t.drillTurnOnlineOk = online;
  t.drillTurnActionOk = action;
  t.drillTurnSignalsHit = hits;
  t.drillTurnAntiHits = anti;
  return t;
}

// The scenario number is fixed at 2, which the rendered lines show as scenario-2. The default gear
// line makes a turn count as online; passing an empty list is how a case asks for an offline one.
SeedScenarioTurn scenarioTurn(std::size_t expected, std::size_t coalescence, bool structure, std::int64_t hits,
                              std::int64_t merged, std::int64_t anti, std::vector<std::string> gear = {"provider-calls: 1"}) {
  SeedScenarioTurn t;
  t.scenarioTurnScenario.scenarioNumber = 2;
  t.scenarioTurnScenario.scenarioExpectedSignals.assign(expected, "e");
  t.scenarioTurnScenario.scenarioCoalescenceSignals.assign(coalescence, "c");
  t.scenarioTurnStructureOk = structure;
  t.scenarioTurnSignalsHit = hits;
  t.scenarioTurnCoalescenceHits = merged;
  t.scenarioTurnAntiHits = anti;
  t.scenarioTurnGearbox = std::move(gear);
  return t;
}

// The cases fit parts of 50 for signals, 20 for online, 20 for the action and 10 for having no
// anti-signal. One hit of three, offline and refused, gives 50 * 1 / 3 = 16 plus 10, so 26. An
// empty expected list earns nothing for signals, which leaves 20 + 20 + 10 = 50. A failure scores
// 0 outright.
TEST(TrialScoring, DrillOutcomes) {
  struct Case {
    const char* what;
    TrialDrillOutcome outcome;
    std::int64_t score;
  };
  const std::vector<Case> cases = {
      {"perfect", drillTurn(2, true, true, 2, 0), 100},
      {"one anti-signal", drillTurn(2, true, true, 2, 1), 90},
      {"offline", drillTurn(2, false, true, 2, 0), 80},
      {"no expected signals", drillTurn(0, true, true, 0, 0), 50},
      {"one of two", drillTurn(2, true, true, 1, 0), 75},
      {"one of three floors", drillTurn(3, false, false, 1, 0), 26},
      {"action refused", drillTurn(2, true, false, 2, 0), 80},
      {"failure", fail("pallex deep-submit-job failed: x"), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(trialDrillOutcomeScore(c.outcome), c.score) << c.what;
  EXPECT_TRUE(trialDrillOutcomeOnline(drillTurn(2, true, false, 0, 3)));
  EXPECT_FALSE(trialDrillOutcomeOnline(drillTurn(2, false, true, 2, 0)));
  EXPECT_FALSE(trialDrillOutcomeOnline(fail("x")));
}

// The numbers fit 40 for signals, 30 for coalescence, and 30 for structure and the absence of
// anti-signals together. The example is 40 * 2 / 3 = 26, plus 30 * 1 / 3 = 10, plus 30, so 66.
// With empty lists the divisor is one, not zero, so the hits give 0 and only the last 30 remain.
TEST(TrialScoring, ScenarioOutcomes) {
  struct Case {
    const char* what;
    TrialScenarioOutcome outcome;
    std::int64_t score;
  };
  const std::vector<Case> cases = {
      {"perfect, no gear lines", scenarioTurn(3, 3, true, 3, 3, 0, {}), 100},
      {"the example", scenarioTurn(3, 3, true, 2, 1, 0), 66},
      {"unstructured, one anti-signal", scenarioTurn(3, 3, false, 1, 2, 1), 33},
      {"empty lists divide by one", scenarioTurn(0, 0, true, 0, 0, 0), 30},
      {"failure", fail("pallex deep-submit-job failed: x"), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(trialScenarioOutcomeScore(c.outcome), c.score) << c.what;
  // A turn is online when its gearbox holds a line, even one as bare as x; a full score of 100
  // does not help a turn without one.
  EXPECT_FALSE(trialScenarioOutcomeOnline(scenarioTurn(3, 3, true, 3, 3, 0, {})));
  EXPECT_TRUE(trialScenarioOutcomeOnline(scenarioTurn(3, 3, true, 3, 3, 0, {"x"})));
  EXPECT_FALSE(trialScenarioOutcomeOnline(fail("x")));
}

// The rendered score is the computed one, so these lines also tie the rendering to the weights. A
// failure prints its message unchanged after the prefix, including inner line breaks and a
// trailing one.
TEST(TrialScoring, Lines) {
  EXPECT_EQ(renderTrialDrillOutcome(drillTurn(2, true, true, 1, 0)), "  drill-hs-101 score=75 online=True signals=1 anti=0");
  EXPECT_EQ(renderTrialDrillOutcome(drillTurn(2, false, false, 0, 2)),
            "  drill-hs-101 score=0 online=False signals=0 anti=2");
  EXPECT_EQ(renderTrialScenarioOutcome(scenarioTurn(3, 3, true, 2, 1, 0)),
            "  scenario-2 score=66 structure=True signals=2 coalescence=1 anti=0");
  EXPECT_EQ(renderTrialScenarioOutcome(scenarioTurn(3, 3, false, 0, 0, 1)),
            "  scenario-2 score=0 structure=False signals=0 coalescence=0 anti=1");
  EXPECT_EQ(renderTrialDrillOutcome(fail("offline evidence rejected (deep)\nreason: x\n")),
            "  failed: offline evidence rejected (deep)\nreason: x\n");
  EXPECT_EQ(renderTrialScenarioOutcome(fail("a\nb")), "  failed: a\nb");
}

// The mean is cut to a whole number: 100 and 45 give 145 / 2 = 72, and 99 and 100 give 99. An
// empty list gives 0 instead of dividing by zero.
TEST(TrialScoring, Mean) {
  const std::vector<std::pair<std::vector<std::int64_t>, std::int64_t>> cases = {
      {{}, 0}, {{100, 45}, 72}, {{0, 0, 1}, 0}, {{50, 45}, 47}, {{99, 100}, 99}, {{7}, 7}};
  for (const auto& [scores, mean] : cases) EXPECT_EQ(trialMean(scores), mean) << scores.size();
}

// Selection walks the suite's ids in their own order, keeps a repeated id as a second drill and
// drops an unknown one. The header is chosen by exact, case-sensitive suite id, and an id that
// matches nothing, the empty one included, falls back to Triage.
TEST(TrialDrills, SelectionAndHeader) {
  TrialSuite suite;
  suite.trialDrillIds = {"drill-hs-102", "no-such-drill", "drill-hs-101", "drill-hs-102"};
  std::vector<std::string> ids;
  for (const auto& d : trialDrills(suite)) ids.push_back(d.drillId);
  EXPECT_EQ(ids, (std::vector<std::string>{"drill-hs-102", "drill-hs-101", "drill-hs-102"}));

  const std::vector<std::pair<std::string, HeaderVariant>> headers = {
      {"frobbit-advanced-suite", HeaderVariant::RiruvaveVizoz},
      {"vadire-qualification-suite", HeaderVariant::PatchFirst},
      {"frobbit-foundation-suite", HeaderVariant::Triage},
      {"Frobbit-Advanced-Suite", HeaderVariant::Triage},
      {"", HeaderVariant::Triage}};
  for (const auto& [id, header] : headers) {
    TrialSuite s;
    s.trialSuiteId = id;
    EXPECT_EQ(trialClosedLoopHeader(s), header) << id;
  }
}

const std::string kPassingLog =
    "attempt: 1\nbuild-evidence:\nskein:cabal:error\nsource-evidence:\n\nintelligence-telemetry:\nprovider-calls: 1\n"
    "quarn-route: q\nverdict-escape: 0\npallex-proposal:\np\nveyrin-effect:\nhs-json-diff-apply: ok\n";

// The landed axis over stand-in closed-loop steps: a drill whose id is in `passing` repairs and
// lands; the others run a loop that fails.
class TrialLandedAxis : public frobbits::testing::EvaluationRootTest {
 protected:
  // The set-up step notes the drill id and the run step looks it up to decide between pass and
  // fail, so the axis has to set up and run one drill before it sets up the next. The list of
  // passing ids is captured by value because the returned steps outlive this call's argument. A
  // single entry of * passes every drill.
  ClosedLoopDrillSteps steps(std::vector<std::string> passing) {
    return {[this](const CompileDrill& d) {
              current = d.drillId;
              return DrillFixture{"/fx", "/fx/auth", "f", "/fx/repo", "/fx/v.config"};
            },
            [this, passing](const std::string& who, const CompileTarget& target, std::string_view,
                            HeaderVariant h) {
              headers.push_back(h);
              EXPECT_EQ(target.ctMaxAttempts, 3);
              EXPECT_EQ(who, "patchbit");
              const bool pass = std::find(passing.begin(), passing.end(), current) != passing.end() ||
                                (passing.size() == 1 && passing[0] == "*");
              return frobbit::FrobbitReport{pass, pass ? 1 : 0, pass ? kPassingLog : "attempt: 1\n"};
            },
            [this](EvalRecordKind, const std::string& recordId, const std::string&, std::string_view,
                   std::string_view, const EvalFields&, const std::optional<std::string>&) {
              recordIds.push_back(recordId);
              return std::string("landed: ok\n");
            }};
  }
  static TrialSuite suite(std::string id, std::vector<std::string> drills) {
    TrialSuite s;
    s.trialSuiteId = std::move(id);
    s.trialDrillIds = std::move(drills);
    return s;
  }
  FrobbitOperator agent{"patchbit"};
  std::string current;
  std::vector<HeaderVariant> headers;
  std::vector<std::string> recordIds;
};

TEST_F(TrialLandedAxis, ScoresPassesAndNamesRecords) {
  const auto all = runTrialLandedAxis(agent, suite("frobbit-advanced-suite", {"drill-hs-101", "drill-hs-102"}),
                                      steps({"*"}));
  EXPECT_EQ(all.trialAxisName, "compiler-landed");
  EXPECT_EQ(all.trialAxisScore, 100);
  EXPECT_TRUE(all.trialAxisOnline);
  EXPECT_EQ(headers, (std::vector<HeaderVariant>{HeaderVariant::RiruvaveVizoz, HeaderVariant::RiruvaveVizoz}));
  ASSERT_EQ(recordIds.size(), 2u);
  EXPECT_TRUE(recordIds[0].starts_with("closed-loop-patchbit-trial-frobbit-advanced-suite-drill-hs-101-"))
      << recordIds[0];
  EXPECT_TRUE(recordIds[1].starts_with("closed-loop-patchbit-trial-frobbit-advanced-suite-drill-hs-102-"))
      << recordIds[1];
  EXPECT_TRUE(all.trialAxisReport.starts_with("compiler-landed-axis:\n  drill: drill-hs-101\n")) << all.trialAxisReport;
  EXPECT_EQ(all.trialAxisReport.find("  header: RiruvaveVizoz\n  evidence: "), all.trialAxisReport.find("  header: "));
  EXPECT_TRUE(all.trialAxisReport.ends_with("-transcript.txt\n\n")) << all.trialAxisReport;
}

TEST_F(TrialLandedAxis, PartialPassesFloor) {
  // One pass: the loop of the other drills fails.
  const auto two = runTrialLandedAxis(agent, suite("frobbit-foundation-suite", {"drill-hs-101", "drill-hs-102"}),
                                      steps({"drill-hs-101"}));
  const auto three = runTrialLandedAxis(
      agent, suite("vadire-qualification-suite", {"drill-hs-101", "drill-hs-102", "drill-hs-201"}),
      steps({"drill-hs-101"}));
  // One landed drill of two gives 50, and one of three gives 100 / 3 cut to 33. A drill whose loop
  // failed takes the whole axis offline, although another one landed.
  EXPECT_EQ(two.trialAxisScore, 50);
  EXPECT_EQ(three.trialAxisScore, 33);
  EXPECT_FALSE(two.trialAxisOnline);
  EXPECT_EQ(headers.front(), HeaderVariant::Triage);
  EXPECT_EQ(headers.back(), HeaderVariant::PatchFirst);
}

// With no drills the score is 0, yet the axis counts as online and the report is the bare heading.
// An unknown id is neither run nor recorded and does not lower the score, which is 100 from the
// one drill that ran, but it does turn the online flag off.
TEST_F(TrialLandedAxis, EmptyAndUnknownDrills) {
  const auto none = runTrialLandedAxis(agent, suite("frobbit-foundation-suite", {}), steps({"*"}));
  EXPECT_EQ(none, (TrialAxisResult{"compiler-landed", 0, true, "compiler-landed-axis:\n"}));
  EXPECT_TRUE(recordIds.empty());
  const auto unknown =
      runTrialLandedAxis(agent, suite("frobbit-foundation-suite", {"drill-nope", "drill-hs-101"}), steps({"*"}));
  EXPECT_EQ(unknown.trialAxisScore, 100);
  EXPECT_FALSE(unknown.trialAxisOnline);
  EXPECT_EQ(recordIds.size(), 1u);
}

// A set-up that throws has to reach the caller as the exception itself; turned into a failed
// drill, a broken environment would look like a score of 0.
TEST_F(TrialLandedAxis, AFixtureFailureIsRaised) {
  auto s = steps({"*"});
  s.setUp = [](const CompileDrill&) -> DrillFixture { throw std::runtime_error("fixture setup failed with exit 3"); };
  EXPECT_THROW(runTrialLandedAxis(agent, suite("frobbit-foundation-suite", {"drill-hs-101"}), s), std::runtime_error);
}

// The helper hands back what the callback returns, and the file exists only while the callback
// runs. Content and permissions are therefore checked inside it, and absence afterwards, both for
// a normal return and for a throw.
TEST(AcademyTrialFile, WrittenWholeAndAlwaysRemoved) {
  fs::path seen;
  const auto read = withAcademyTrialFile("plan\ntext", [&](const fs::path& p) {
    seen = p;
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    return corvane::files::readFile(p).valueOr("<unread>");
  });
  EXPECT_EQ(read, "plan\ntext");
  EXPECT_EQ(seen.parent_path(), corvane::files::tempDirectory());
  EXPECT_TRUE(seen.filename().string().starts_with("frobbits-academy-trial-")) << seen;
  EXPECT_EQ(seen.extension(), "");
  EXPECT_FALSE(fs::exists(seen));

  fs::path raised;
  // Without the explicit int the lambda's result type would be deduced as void, as its body has no
  // return statement.
  EXPECT_THROW(withAcademyTrialFile("x", [&](const fs::path& p) -> int {
                 raised = p;
                 throw std::runtime_error("cannot start pallex");
               }),
               std::runtime_error);
  // An empty path does not exist either, so without this check the next one would pass even if the
  // callback had never run.
  EXPECT_FALSE(raised.empty());
  EXPECT_FALSE(fs::exists(raised));
}

frobbit::PallexSubmitResult liveJudge(std::string artifact) {
  return {std::move(artifact), {"provider-calls: 1", "quarn-route: pallex.deep-ring", "verdict-escape: 0"}};
}

// The score is the mean of the dimension scores, floored and then multiplied by ten, and it is
// granted only when the assessment contains "accelerate-file: ok" in that letter case. The scores
// 7, 8, 8, 9 and 6 sum to 38; 38 / 5 is floored to 7, so the result is 70 and not 76.
TEST(TaskflowJudgement, Scores) {
  struct Case {
    const char* what;
    std::string reply;
    std::string assessment;
    std::int64_t score;
    bool online;
  };
  const auto dims = [](std::vector<std::string> scores) {
    std::string out;
    for (std::size_t i = 0; i < scores.size(); ++i) out += "DIMENSION d" + std::to_string(i) + ": " + scores[i] + "\n";
    return out;
  };
  // In the clamped case 12 counts as 10, giving 10 / 2 = 5 and so 50, where the raw 12 would give
  // 60. A line that does not parse is left out of the count as well as the sum: "nine" beside 5
  // gives 50, not 20. Without the marker the score is 0 but the result stays online; without a
  // dimension line it is also offline, despite the live telemetry.
  const std::vector<Case> cases = {
      {"the example", "accelerate-file: ok", dims({"7", "8", "8", "9", "6"}), 70, true},
      {"floored, not rounded", "accelerate-file: ok", dims({"9", "9", "9", "9", "8"}), 80, true},
      {"below the mark", "accelerate-file: ok", dims({"8", "8", "8", "8", "7"}), 70, true},
      {"clamped", "accelerate-file: ok", dims({"12", "0"}), 50, true},
      {"leading blanks count", "accelerate-file: ok", "   DIMENSION x: 6\n", 60, true},
      {"a dimension named twice counts twice", "accelerate-file: ok", "DIMENSION a: 10\nDIMENSION a: 4\n", 70, true},
      {"lower-case keyword", "accelerate-file: ok", "dimension a: 9\nDIMENSION b: 5\n", 50, true},
      {"empty name", "accelerate-file: ok", "DIMENSION : 9\nDIMENSION b: 5\n", 50, true},
      {"worded score", "accelerate-file: ok", "DIMENSION a: nine\nDIMENSION b: 5\n", 50, true},
      {"no dimension line", "accelerate-file: ok", "looks fine", 0, false},
      {"mid-line and run-on", "plan ran; accelerate-file: okay", dims({"9"}), 90, true},
      {"other letter case", "Accelerate-File: OK", dims({"9"}), 0, true},
      {"nonzero exit", "pallex exited nonzero: boom", dims({"9", "9"}), 0, true},
  };
  for (const auto& c : cases) {
    const auto r = judgedTaskflowResult(c.reply, TaskflowJudgement{liveJudge(c.assessment), c.assessment});
    EXPECT_EQ(r.trialAxisName, "taskflow") << c.what;
    EXPECT_EQ(r.trialAxisScore, c.score) << c.what;
    EXPECT_EQ(r.trialAxisOnline, c.online) << c.what;
    EXPECT_EQ(r.trialAxisReport, "taskflow-axis:\n" + c.reply + "\nquality-assessment:\n" + c.assessment + "\n")
        << c.what;
  }
  EXPECT_EQ(judgedTaskflowResult("line one\nline two", corvane::fail("pallex deep-submit-job failed: no")),
            (TrialAxisResult{"taskflow", 0, false,
                             "taskflow-axis:\nline one\nline two\njudge-error: pallex deep-submit-job failed: no\n"}));
}

TEST(TaskflowAxis, SuitesWithoutStepsNeedNothing) {
  // No configuration is anywhere near: a resolver run would fail, so the placeholder shows none ran.
  for (const auto* id : {"frobbit-foundation-suite", "frobbit-advanced-suite"}) {
    const auto suite = lookupTrialSuite(id);
    ASSERT_TRUE(suite) << id;
    EXPECT_EQ(runTrialTaskflowAxis(FrobbitOperator{"patchbit"}, *suite),
              (TrialAxisResult{"taskflow", 100, true, "taskflow-axis: not required"}));
  }
}

TEST(TaskflowAxis, ThePlan) {
  const auto suite = lookupTrialSuite("vadire-qualification-suite");
  ASSERT_TRUE(suite);
  const FrobbitOperator agent{"patchbit"};
  const auto plan = trialTaskflowPlan(agent, *suite);
  EXPECT_EQ(plan.planName, "academy-vadire-qualification-suite");
  EXPECT_EQ(plan.planName, trialQualificationBounty(*suite).bountyId);
  EXPECT_EQ(plan.planWemble, "nvidia");
  EXPECT_EQ(plan.planQuessel, "frobbits");
  EXPECT_EQ(plan.planDocVersion, 1);
  EXPECT_EQ(plan.planGlobalObjective, trialQualificationBounty(*suite).bountyPrompt);
  EXPECT_EQ(plan.planOperator, "patchbit");
  EXPECT_EQ(plan.planAgents, (std::vector<std::string>{"ledger", "patchbit", "wrench"}));
  EXPECT_EQ(plan.planRules, (std::vector<std::string>{
                                "respect mirelant turn budget",
                                "taskflow covers API, implementation order, boundary tests, verification, and a "
                                "bounded completion condition",
                                workboard::agentIntelligenceCharge(agent)}));
  EXPECT_EQ(plan.planSteps, (std::vector<std::string>{
                                "recover requirements and define a bounded public API",
                                "split implementation into dependency-ordered source changes",
                                "design positive, negative, and boundary verification",
                                "identify stopping conditions and produce a concise handoff"}));
  EXPECT_EQ(plan.planOwnedPaths, (std::vector<std::string>{"src/"}));
  EXPECT_TRUE(plan.planPowerupHints.empty());
  // The agent list depends on the operator: patchbit gets three names, its own among them, while
  // arbiter gets none.
  EXPECT_TRUE(trialTaskflowPlan(FrobbitOperator{"arbiter"}, *suite).planAgents.empty());
}

// The axes are called in field order and the results keep that order; calls and result names are
// compared separately, as one could be right without the other. The default suite will do because
// the fixed axes ignore their arguments. An exception from one axis must pass through the driver
// with its text intact.
TEST(TrialAxesDriver, FourResultsInOrder) {
  std::vector<std::string> ran;
  const auto fixed = [&](std::string name) {
    return [&ran, name](const FrobbitOperator&, const TrialSuite&) {
      ran.push_back(name);
      return TrialAxisResult{name, 0, false, "failed"};
    };
  };
  const TrialAxes axes{fixed("compiler"), fixed("compiler-landed"), fixed("intelligence"), fixed("taskflow")};
  const auto results = runTrialAxes(FrobbitOperator{"patchbit"}, TrialSuite{}, axes);
  std::vector<std::string> names;
  for (const auto& r : results) names.push_back(r.trialAxisName);
  const std::vector<std::string> order{"compiler", "compiler-landed", "intelligence", "taskflow"};
  EXPECT_EQ(names, order);
  EXPECT_EQ(ran, order);

  TrialAxes raising = axes;
  raising.landed = [](const FrobbitOperator&, const TrialSuite&) -> TrialAxisResult {
    throw std::runtime_error("fixture setup failed with exit 2");
  };
  try {
    runTrialAxes(FrobbitOperator{"patchbit"}, TrialSuite{}, raising);
    ADD_FAILURE() << "the fixture failure was swallowed";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "fixture setup failed with exit 2");
  }
}

}  // namespace
}  // namespace frobbits::academy
