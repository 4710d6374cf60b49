/*
 * Scores an agent on the four axes of a progression trial and gives each axis a name, a score, an
 * online flag and a report. runTrialAxes calls the functions held in a TrialAxes one after
 * another. The compile, landed and intelligence axes pick catalogue entries by the suite's ids,
 * run each one, and fold the outcomes into a floored mean and a flag that a missing or offline
 * entry turns false. The taskflow axis runs one plan file and has a separate job grade the reply.
 * A failed Result becomes a zero score, while a raised exception ends the whole trial.
 */
#include "frobbits/academy/trials.hpp"

#include <algorithm>

#include "corvane/core/text.hpp"
#include "frobbits/academy/closed_loop/run.hpp"
#include "frobbits/catalog/seeds.hpp"
#include "frobbits/drills/assess.hpp"
#include "frobbits/drills/data.hpp"
#include "frobbits/evidence/online.hpp"
#include "frobbits/seeds/runner.hpp"
#include "frobbits/seeds/soft.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/zuriduraza/plan.hpp"

namespace frobbits::academy {

using corvane::fail;

namespace {

constexpr std::string_view kTrue = "True";
constexpr std::string_view kFalse = "False";
std::string_view word(bool b) { return b ? kTrue : kFalse; }

// weight × hits ÷ max(1, size), floored; the operands are never negative.
std::int64_t share(std::int64_t weight, std::int64_t hits, std::size_t of) {
  // The divisor is at least 1, so an entry with no expected signals cannot divide by zero. With
  // weight 50 and 2 of 3 signals hit, the share is 100 / 3, floored to 33.
  const auto divisor = std::max<std::int64_t>(1, static_cast<std::int64_t>(of));
  const auto product = weight * hits;
  return product / divisor - ((product % divisor != 0 && product < 0) ? 1 : 0);
}

// Carries no line feed, like the other rendered lines, because joinedReport adds one after each.
std::string failedLine(const std::string& message) { return "  failed: " + message; }

// The heading and each line, every piece followed by a line feed.
std::string joinedReport(std::string_view heading, const std::vector<std::string>& lines) {
  std::string out(heading);
  out += '\n';
  for (const auto& line : lines) {
    out += line;
    out += '\n';
  }
  return out;
}

// The judge gets this one charge for every suite and agent; the agent's own charge never reaches
// it, which keeps the grading separate from the agent being graded.
constexpr std::string_view kJudgeCharge =
    "Independent fixed assessor. Judge dimensions: correctness completeness decomposition verification insight";

}  // namespace

// An online turn with its action done, 2 of 3 signals and no anti-signal scores 20 + 20 + 33 + 10
// = 83. A single anti-signal costs the whole last 10, and further ones cost nothing more.
std::int64_t trialDrillOutcomeScore(const TrialDrillOutcome& outcome) {
  if (!outcome) return 0;
  const DrillTurn& t = outcome.value();
  return (t.drillTurnOnlineOk ? 20 : 0) + (t.drillTurnActionOk ? 20 : 0) +
         share(50, t.drillTurnSignalsHit, t.drillTurnDrill.drillExpectedSignals.size()) +
         (t.drillTurnAntiHits == 0 ? 10 : 0);
}

// The outcome is tested before its value is read, so a failure counts as offline.
bool trialDrillOutcomeOnline(const TrialDrillOutcome& outcome) { return outcome && outcome.value().drillTurnOnlineOk; }

std::string renderTrialDrillOutcome(const TrialDrillOutcome& outcome) {
  if (!outcome) return failedLine(outcome.error());
  const DrillTurn& t = outcome.value();
  std::string line = "  " + t.drillTurnDrill.drillId + " score=" + std::to_string(trialDrillOutcomeScore(outcome));
  line += " online=";
  line += word(t.drillTurnOnlineOk);
  line += " signals=" + std::to_string(t.drillTurnSignalsHit) + " anti=" + std::to_string(t.drillTurnAntiHits);
  return line;
}

// With the structure met, 3 of 4 signals, 1 of 2 coalescence signals and one anti-signal, the
// score is 20 + 30 + 15 + 0 = 65. Each share is floored by itself before the sum.
std::int64_t trialScenarioOutcomeScore(const TrialScenarioOutcome& outcome) {
  if (!outcome) return 0;
  const SeedScenarioTurn& t = outcome.value();
  const SeedScenario& s = t.scenarioTurnScenario;
  return (t.scenarioTurnStructureOk ? 20 : 0) + share(40, t.scenarioTurnSignalsHit, s.scenarioExpectedSignals.size()) +
         share(30, t.scenarioTurnCoalescenceHits, s.scenarioCoalescenceSignals.size()) +
         (t.scenarioTurnAntiHits == 0 ? 10 : 0);
}

bool trialScenarioOutcomeOnline(const TrialScenarioOutcome& outcome) {
  return outcome && !outcome.value().scenarioTurnGearbox.empty();
}

std::string renderTrialScenarioOutcome(const TrialScenarioOutcome& outcome) {
  if (!outcome) return failedLine(outcome.error());
  const SeedScenarioTurn& t = outcome.value();
  std::string line = "  scenario-" + std::to_string(t.scenarioTurnScenario.scenarioNumber) +
                     " score=" + std::to_string(trialScenarioOutcomeScore(outcome)) + " structure=";
  line += word(t.scenarioTurnStructureOk);
  line += " signals=" + std::to_string(t.scenarioTurnSignalsHit) +
          " coalescence=" + std::to_string(t.scenarioTurnCoalescenceHits) +
          " anti=" + std::to_string(t.scenarioTurnAntiHits);
  return line;
}

std::int64_t trialMean(const std::vector<std::int64_t>& scores) {
  // Without this return an axis with no chosen entries would divide by zero below.
  if (scores.empty()) return 0;
  std::int64_t sum = 0;
  for (const auto s : scores) sum += s;
  const auto n = static_cast<std::int64_t>(scores.size());
  // Scores 83, 0 and 100 give 183 / 3 = 61. Division truncates toward zero, so a negative sum with
  // a remainder needs one taken off to be floored: -7 over 2 gives -3, then -4.
  return sum / n - ((sum % n != 0 && sum < 0) ? 1 : 0);
}

// --- compile and landed axes ---

std::vector<CompileDrill> trialDrills(const TrialSuite& suite) {
  // The outer loop runs over the suite's ids, which keeps the suite's order and repeats a drill
  // whose id is listed twice. An unknown id leaves the result shorter than the id list, and both
  // drill axes detect it by comparing the two sizes.
  std::vector<CompileDrill> chosen;
  for (const auto& id : suite.trialDrillIds)
    for (const auto& drill : drills::compileDrills())
      if (drill.drillId == id) chosen.push_back(drill);
  return chosen;
}

frobbit::HeaderVariant trialClosedLoopHeader(const TrialSuite& suite) {
  // The ids are compared whole, so a renamed suite falls through to Triage without any error.
  if (suite.trialSuiteId == "frobbit-advanced-suite") return frobbit::HeaderVariant::RiruvaveVizoz;
  if (suite.trialSuiteId == "vadire-qualification-suite") return frobbit::HeaderVariant::PatchFirst;
  return frobbit::HeaderVariant::Triage;
}

TrialAxisResult runTrialCompileAxis(const FrobbitOperator& agent, const TrialSuite& suite) {
  const auto chosen = trialDrills(suite);
  const std::string charge = workboard::agentIntelligenceCharge(agent);
  std::vector<std::int64_t> scores;
  std::vector<std::string> lines;
  // A drill id missing from the catalogue makes the axis offline from the start. The mean still
  // divides by the drills that ran: three ids with one unknown and scores 80 and 90 give 85, but
  // offline.
  bool online = chosen.size() == suite.trialDrillIds.size();
  for (const auto& drill : chosen) {
    const TrialDrillOutcome outcome = drills::runCompileDrillWithCharge(charge, drill);
    scores.push_back(trialDrillOutcomeScore(outcome));
    // The drill has already run by this point, so the short circuit skips only the test and later
    // drills still run after an offline one.
    online = online && trialDrillOutcomeOnline(outcome);
    lines.push_back(renderTrialDrillOutcome(outcome));
  }
  return {"compiler", trialMean(scores), online, joinedReport("compiler-axis:", lines)};
}

TrialAxisResult runTrialLandedAxis(const FrobbitOperator& agent, const TrialSuite& suite) {
  return runTrialLandedAxis(agent, suite, standardClosedLoopDrillSteps());
}

TrialAxisResult runTrialLandedAxis(const FrobbitOperator& agent, const TrialSuite& suite,
                                   const ClosedLoopDrillSteps& steps) {
  constexpr std::int64_t kAttemptLimit = 3;
  const auto chosen = trialDrills(suite);
  const std::string label = "trial-" + suite.trialSuiteId;
  const auto header = trialClosedLoopHeader(suite);
  std::vector<std::int64_t> scores;
  std::vector<std::string> blocks;
  bool online = chosen.size() == suite.trialDrillIds.size();
  for (const auto& drill : chosen) {
    const auto outcome = runClosedLoopDrill(agent.operatorName, label, header, kAttemptLimit, drill, steps);
    // A drill counts in full or not at all here, so two passes out of three give 200 / 3 = 66.
    scores.push_back(outcome.outcomePassed ? 100 : 0);
    online = online && outcome.outcomeOnline;
    blocks.push_back(renderClosedLoopOutcome(outcome));
  }
  return {"compiler-landed", trialMean(scores), online, joinedReport("compiler-landed-axis:", blocks)};
}

// --- taskflow axis ---

accelerator::LinearPlanSpec trialTaskflowPlan(const FrobbitOperator& agent, const TrialSuite& suite) {
  // The bounty's id is "academy-" and the suite id, the plan's name.
  return zuriduraza::bountyPlanSpec(trialQualificationBounty(suite), agent.operatorName,
                                    workboard::agentIntelligenceCharge(agent), {}, 1, suite.trialTaskflowSteps);
}

corvane::Result<TaskflowJudgement> runTaskflowJudge(const TrialSuite& suite, const std::string& candidate) {
  const std::string payload =
      "TASKFLOW SPECIFICATION:\n" + suite.trialSuiteTitle + "\nCANDIDATE TASKFLOW:\n" + candidate + "\n";
  // The suite's title stands as the specification and the candidate text follows it in the
  // payload. A failed submission returns its error, which judgedTaskflowResult prints as the
  // judge-error.
  auto job = frobbit::submitQuarnJobViaPallexEvalBudget(2, "deep-submit-job", "quality-rubric/1", "quality-scores/1",
                                                        std::string(kJudgeCharge), payload);
  if (!job) return fail(job.error());
  // Only the error of this check is used; the assessment text handed on is the reply's artifact.
  auto assessment = evidence::rejectOfflineDeep(job.value());
  if (!assessment) return fail(assessment.error());
  return TaskflowJudgement{job.value(), job.value().submitArtifact};
}

TrialAxisResult judgedTaskflowResult(const std::string& reply, const corvane::Result<TaskflowJudgement>& judged) {
  // Without a verdict the axis scores 0 and is offline, but the report keeps the reply so that the
  // run can still be read.
  if (!judged) return {"taskflow", 0, false, "taskflow-axis:\n" + reply + "\njudge-error: " + judged.error() + "\n"};
  const auto& [judgeReply, assessment] = judged.value();
  std::vector<std::int64_t> dimensions;
  // Lines that do not parse as a dimension are skipped, so prose around the grades does not
  // disturb the mean.
  for (const auto line : corvane::lineFeedLines(assessment))
    if (auto d = drills::parseDimensionLine(line)) dimensions.push_back(d->second);
  const bool landed = reply.find("accelerate-file: ok") != std::string::npos;
  // The mean is floored before it is multiplied, so the score moves in steps of ten: dimensions 8,
  // 9, 7, 8 and 9 sum to 41, their mean is 8 and the score is 80. A reply without the ok text
  // scores 0 whatever the judge wrote.
  const std::int64_t score = landed ? 10 * trialMean(dimensions) : 0;
  // Online speaks of the judge alone: a plan that did not land can score 0 and still be online,
  // while an assessment without one dimension line is offline.
  const bool online = evidence::liveDeepEvidence(judgeReply) && !dimensions.empty();
  return {"taskflow", score, online,
          "taskflow-axis:\n" + reply + "\nquality-assessment:\n" + assessment + "\n"};
}

TrialAxisResult runTrialTaskflowAxis(const FrobbitOperator& agent, const TrialSuite& suite) {
  // A suite without taskflow steps gets full marks and counts as online, before any program is
  // looked up or file written.
  if (suite.trialTaskflowSteps.empty()) return {"taskflow", 100, true, "taskflow-axis: not required"};
  const auto program = frobbit::resolvePallexProgram();
  if (!program) return {"taskflow", 0, false, "taskflow-axis: " + program.error()};
  const std::string planText = accelerator::renderLinearPlan(trialTaskflowPlan(agent, suite));
  // The plan file exists only while the lambda runs, so the program must be called inside it and
  // only the text leaves. A file that cannot be made raises out of this axis.
  const std::string reply = withAcademyTrialFile(planText, [&](const std::filesystem::path& path) {
    return frobbit::runPallex(program.value(), {"accelerate-file", path.string()}).text;
  });
  // The judge sees the program's reply, not the plan text, and is asked even when the reply
  // reports no success.
  return judgedTaskflowResult(reply, runTaskflowJudge(suite, reply));
}

// --- intelligence axis and driver ---

TrialScenarioOutcome runTrialScenario(const FrobbitOperator& agent, const SeedScenario& scenario) {
  auto job = frobbit::submitQuarnJobViaPallexEvalBudget(2, "deep-submit-job", "seed-level-2/1", "seed-report/1",
                                                        workboard::agentIntelligenceCharge(agent),
                                                        seeds::seedScenarioPrompt(scenario));
  if (!job) return fail(job.error());
  // An offline reply becomes a failure before it is graded. trialScenarioOutcomeScore ignores
  // liveness, so without this step such a reply could still earn points.
  if (!evidence::liveDeepEvidence(job.value())) return fail(evidence::offlineReason("deep", job.value()));
  return seeds::seedScenarioTurn(scenario, job.value());
}

TrialAxisResult runTrialIntelligenceAxis(const FrobbitOperator& agent, const TrialSuite& suite) {
  std::vector<SeedScenario> chosen;
  for (const auto n : suite.trialScenarioIds)
    for (const auto& scenario : catalog::seedLevel2())
      if (scenario.scenarioNumber == n) chosen.push_back(scenario);
  std::vector<std::int64_t> scores;
  std::vector<std::string> lines;
  // Scenarios are chosen by number as trialDrills chooses by id, so an unknown number makes this
  // axis offline too.
  bool online = chosen.size() == suite.trialScenarioIds.size();
  for (const auto& scenario : chosen) {
    const auto outcome = runTrialScenario(agent, scenario);
    scores.push_back(trialScenarioOutcomeScore(outcome));
    online = online && trialScenarioOutcomeOnline(outcome);
    lines.push_back(renderTrialScenarioOutcome(outcome));
  }
  return {"intelligence", trialMean(scores), online, joinedReport("intelligence-axis:", lines)};
}

const TrialAxes& standardTrialAxes() {
  // Built once, on the first call, and kept for the program's life, so the returned reference
  // stays valid. runTrialLandedAxis is overloaded and its bare address would be ambiguous for
  // std::function; the lambda selects the form with the standard steps.
  static const TrialAxes axes{
      [](const FrobbitOperator& a, const TrialSuite& s) { return runTrialCompileAxis(a, s); },
      [](const FrobbitOperator& a, const TrialSuite& s) { return runTrialLandedAxis(a, s); },
      &runTrialIntelligenceAxis, &runTrialTaskflowAxis};
  return axes;
}

std::vector<TrialAxisResult> runTrialAxes(const FrobbitOperator& agent, const TrialSuite& suite, const TrialAxes& axes) {
  std::vector<TrialAxisResult> results;
  // The calls are separate statements, which fixes their order. An offline or zero result does not
  // stop the later axes, but an exception does, and the results gathered so far are lost with it.
  results.push_back(axes.compiler(agent, suite));
  results.push_back(axes.landed(agent, suite));
  results.push_back(axes.intelligence(agent, suite));
  results.push_back(axes.taskflow(agent, suite));
  return results;
}

}  // namespace frobbits::academy
