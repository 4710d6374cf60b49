#pragma once
// Frobbits.Academy.Trials: the four axes of a progression trial, in order: governed-fix turns on
// the suite's drills ("compiler"), the same drills through the live closed loop
// ("compiler-landed"), level-2 seed scenarios as deep jobs ("intelligence") and a taskflow plan
// run by Pallex and graded by an independent judge ("taskflow"); beside them the scores,
// online tests and report lines the axes share. Every division floors.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "accelerator/pallex_plan.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "frobbit/header.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/academy/closed_loop/run.hpp"
#include "frobbits/academy/curriculum.hpp"
#include "frobbits/types.hpp"

namespace frobbits::academy {

// The result of one trial axis: "compiler", "compiler-landed", "intelligence" or "taskflow".
struct TrialAxisResult {
  std::string trialAxisName;
  std::int64_t trialAxisScore = 0;
  bool trialAxisOnline = false;
  std::string trialAxisReport;
  bool operator==(const TrialAxisResult&) const = default;
};
CORVANE_RECORD(TrialAxisResult, trialAxisName, trialAxisScore, trialAxisOnline, trialAxisReport)

// A drill or scenario run: the runner's failure message, or the graded turn.
using TrialDrillOutcome = corvane::Result<DrillTurn>;
using TrialScenarioOutcome = corvane::Result<SeedScenarioTurn>;

// Online 20, action 20, 50 shared over the expected signals, 10 with no anti-signal; 0 for a failure.
std::int64_t trialDrillOutcomeScore(const TrialDrillOutcome& outcome);
bool trialDrillOutcomeOnline(const TrialDrillOutcome& outcome);
// "  <drill> score=<n> online=<True|False> signals=<n> anti=<n>", or "  failed: <message>".
std::string renderTrialDrillOutcome(const TrialDrillOutcome& outcome);
// Structure 20, 40 over the expected signals, 30 over the coalescence signals, 10 with no
// anti-signal; 0 for a failure. Liveness does not enter it.
std::int64_t trialScenarioOutcomeScore(const TrialScenarioOutcome& outcome);
// A turn with at least one gear line.
bool trialScenarioOutcomeOnline(const TrialScenarioOutcome& outcome);
// "  scenario-<n> score=<n> structure=<True|False> signals=<n> coalescence=<n> anti=<n>", or
// "  failed: <message>".
std::string renderTrialScenarioOutcome(const TrialScenarioOutcome& outcome);
// The floored mean; 0 for no scores.
std::int64_t trialMean(const std::vector<std::int64_t>& scores);

// --- compile and landed axes ---
// The catalogue drills of the suite's ids, in the suite's order (an unknown id selects none).
std::vector<CompileDrill> trialDrills(const TrialSuite& suite);
// RiruvaveVizoz for the advanced suite, PatchFirst for the qualification suite, Triage otherwise.
frobbit::HeaderVariant trialClosedLoopHeader(const TrialSuite& suite);
TrialAxisResult runTrialCompileAxis(const FrobbitOperator& agent, const TrialSuite& suite);
// Each drill through the closed loop under the label "trial-<suite>" with at most 3 attempts;
// a fixture that cannot be set up raises out of here.
TrialAxisResult runTrialLandedAxis(const FrobbitOperator& agent, const TrialSuite& suite);
// As above, through the given closed-loop steps (tests put stand-ins into them).
TrialAxisResult runTrialLandedAxis(const FrobbitOperator& agent, const TrialSuite& suite,
                                   const ClosedLoopDrillSteps& steps);

// --- taskflow axis ---
// The linear plan of the suite's taskflow steps for the agent.
accelerator::LinearPlanSpec trialTaskflowPlan(const FrobbitOperator& agent, const TrialSuite& suite);
// The judge's verdict: its reply and the assessment (the reply's artifact).
using TaskflowJudgement = std::pair<frobbit::PallexSubmitResult, std::string>;
corvane::Result<TaskflowJudgement> runTaskflowJudge(const TrialSuite& suite, const std::string& candidate);
// The judged result of an "accelerate-file" reply (score, online flag and report).
TrialAxisResult judgedTaskflowResult(const std::string& reply, const corvane::Result<TaskflowJudgement>& judged);
TrialAxisResult runTrialTaskflowAxis(const FrobbitOperator& agent, const TrialSuite& suite);

// The content in a fresh private file "frobbits-academy-trial-XXXXXX" of the system temporary
// folder, written whole before `action` sees its path, removed when the action returns or
// raises. A file that cannot be made or written raises before the action runs.
template <class Action>
auto withAcademyTrialFile(std::string_view content, Action&& action)
    -> decltype(action(std::declval<const std::filesystem::path&>())) {
  auto made = corvane::files::TempFile::create({}, "frobbits-academy-trial");
  if (!made) throw std::runtime_error(made.error());
  auto file = std::move(made).value();
  if (auto written = file.write(content); !written) throw std::runtime_error(written.error());
  return action(file.path());  // the file's destructor removes it on every way out
}

// --- intelligence axis and driver ---
TrialScenarioOutcome runTrialScenario(const FrobbitOperator& agent, const SeedScenario& scenario);
TrialAxisResult runTrialIntelligenceAxis(const FrobbitOperator& agent, const TrialSuite& suite);

// The four axes the driver runs; tests put fixed results into them.
struct TrialAxes {
  std::function<TrialAxisResult(const FrobbitOperator&, const TrialSuite&)> compiler;
  std::function<TrialAxisResult(const FrobbitOperator&, const TrialSuite&)> landed;
  std::function<TrialAxisResult(const FrobbitOperator&, const TrialSuite&)> intelligence;
  std::function<TrialAxisResult(const FrobbitOperator&, const TrialSuite&)> taskflow;
};
const TrialAxes& standardTrialAxes();
// The four results in axis order; every axis runs, and nothing raised is caught.
std::vector<TrialAxisResult> runTrialAxes(const FrobbitOperator& agent, const TrialSuite& suite,
                                          const TrialAxes& axes = standardTrialAxes());

}  // namespace frobbits::academy
