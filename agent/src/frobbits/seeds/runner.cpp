/*
 * Puts seed questions and scenarios to a model route and turns the replies into scored turns or
 * labelled errors. Level-1 questions run in order and stop at the first failure. Level-2 scenarios
 * give one attempt each, either serially or with a thread per scenario behind a shared gate that
 * limits the calls under way. Both ways return attempts in scenario order, and the helpers at the
 * end split them into turns and errors or fold them into one result.
 */
#include "frobbits/seeds/runner.hpp"

#include <algorithm>
#include <future>
#include <optional>
#include <semaphore>
#include <thread>

#include "frobbits/seeds/soft.hpp"
#include "frobbits/text.hpp"

namespace frobbits::seeds {

SeedScenarioTurn seedScenarioTurn(const SeedScenario& scenario, const frobbit::PallexSubmitResult& result) {
  SeedScenarioTurn turn;
  turn.scenarioTurnScenario = scenario;
  // Trimmed first, because the checks below read the stored report. The scores thus belong to the
  // same text that is shown later.
  turn.scenarioTurnReport = trimReport(result.submitArtifact);
  turn.scenarioTurnStructureOk = seedReportStructureOk(turn.scenarioTurnReport);
  turn.scenarioTurnSignalsHit = seedScenarioSignalHits(scenario, turn.scenarioTurnReport);
  turn.scenarioTurnCoalescenceHits = seedScenarioCoalescenceHits(scenario, turn.scenarioTurnReport);
  turn.scenarioTurnAntiHits = seedScenarioAntiHits(scenario, turn.scenarioTurnReport);
  turn.scenarioTurnGearbox = result.submitGearbox;
  return turn;
}

// A failure becomes data instead of ending the run. The label tells the routes apart once errors
// are shown together, as in "deep-submit-job: <error>".
SeedScenarioAttempt seedScenarioAttempt(std::string_view label, const SeedScenario& scenario,
                                        const frobbit::PallexJob& outcome) {
  using Outcome = Either<std::string, SeedScenarioTurn>;
  return SeedScenarioAttempt{scenario, outcome ? Outcome::right(seedScenarioTurn(scenario, outcome.value()))
                                               : Outcome::left(std::string(label) + ": " + outcome.error())};
}

corvane::Result<std::vector<SeedTurn>> runSeedTurns(const std::vector<SeedQuestion>& questions,
                                                    std::vector<SeedTurn> done) {
  // Expects earlier turns newest first: {t2, t1} becomes t1, t2, and new turns are appended after
  // them.
  std::reverse(done.begin(), done.end());
  for (const auto& question : questions) {
    const auto reply = frobbit::chatSeedViaPallexEval("", seedQuestionPrompt(question));
    // Ends the run: later questions are not asked, and the turns collected so far are not
    // returned.
    if (!reply) return corvane::fail(reply.error());
    const std::string& artifact = reply.value().submitArtifact;
    // The turn stores the trimmed answer, but the match is given the artifact as received.
    done.push_back(SeedTurn{question, trimAnswer(artifact), singleAnswerMatches(question, artifact)});
  }
  return done;
}

std::vector<SeedScenarioAttempt> runSeedScenarioAttemptsSerialWith(std::string_view label,
                                                                   const SeedScenarioRunner& runner,
                                                                   const std::vector<SeedScenario>& scenarios,
                                                                   std::vector<SeedScenarioAttempt> done) {
  std::reverse(done.begin(), done.end());
  // A failed scenario is recorded and the loop goes on. An exception from the runner is not caught
  // here and reaches the caller, unlike in the threaded form.
  for (const auto& scenario : scenarios)
    done.push_back(seedScenarioAttempt(label, scenario, runner("", seedScenarioPrompt(scenario))));
  return done;
}

namespace {

using Gate = std::counting_semaphore<seedParallelWidth>;

// Gives the gate back on every way out of a call.
class GateHold {
 public:
  explicit GateHold(Gate& gate) : gate_(gate) { gate_.acquire(); }
  ~GateHold() { gate_.release(); }
  // A copy would give back a place it never took, letting more calls through than the width
  // allows.
  GateHold(const GateHold&) = delete;
  GateHold& operator=(const GateHold&) = delete;

 private:
  Gate& gate_;
};

// Turns an exception into a failed job. One that left the thread's function would end the whole
// program. The prompt is built inside the try as well, so a failure there is covered too.
frobbit::PallexJob gatedCall(Gate& gate, const SeedScenarioRunner& runner, const SeedScenario& scenario) {
  // Declared outside the block so that the outcome outlives the hold; the place is given back
  // before the outcome is returned.
  std::optional<frobbit::PallexJob> outcome;
  {
    GateHold hold(gate);
    try {
      outcome.emplace(runner("", seedScenarioPrompt(scenario)));
    } catch (const std::exception& e) {
      outcome.emplace(corvane::fail(e.what()));
    } catch (...) {
      outcome.emplace(corvane::fail("unknown exception"));
    }
  }
  // Each of the three paths above fills the optional, so it holds a value here.
  return std::move(*outcome);
}

}  // namespace

// Starts a thread for each scenario at once; the gate limits the calls, not the threads. With ten
// scenarios and a width of 4, ten threads would exist and at most four would be inside the runner.
std::vector<SeedScenarioAttempt> runSeedScenarioAttemptsWith(std::string_view label, const SeedScenarioRunner& runner,
                                                             const std::vector<SeedScenario>& scenarios) {
  // The gate and the cells are declared before the threads, so they outlive every thread:
  // the jthreads are joined when `threads` goes, also when starting one of them throws.
  Gate gate(seedParallelWidth);
  std::vector<std::promise<frobbit::PallexJob>> cells(scenarios.size());
  std::vector<std::future<frobbit::PallexJob>> results;
  results.reserve(scenarios.size());
  // The futures are taken before any thread starts, and the cells are not resized afterwards, so
  // the references held by the threads stay valid.
  for (auto& cell : cells) results.push_back(cell.get_future());
  {
    std::vector<std::jthread> threads;
    threads.reserve(scenarios.size());
    // Each thread captures references to its own scenario and cell, not to the loop counter, which
    // changes while the threads run.
    for (std::size_t i = 0; i < scenarios.size(); ++i)
      threads.emplace_back([&gate, &runner, &scenario = scenarios[i], &cell = cells[i]] {
        cell.set_value(gatedCall(gate, runner, scenario));
      });
    std::vector<SeedScenarioAttempt> attempts;
    attempts.reserve(scenarios.size());
    // Waits by index, so the order is that of the scenarios: if the third finishes first, it is
    // still third in the result.
    for (std::size_t i = 0; i < scenarios.size(); ++i)
      attempts.push_back(seedScenarioAttempt(label, scenarios[i], results[i].get()));
    return attempts;
  }
}

std::vector<SeedScenarioTurn> seedAttemptTurns(const std::vector<SeedScenarioAttempt>& attempts) {
  std::vector<SeedScenarioTurn> turns;
  for (const auto& a : attempts)
    if (a.seedAttemptOutcome.isRight()) turns.push_back(a.seedAttemptOutcome.rightValue());
  return turns;
}

std::vector<std::string> seedAttemptErrors(const std::vector<SeedScenarioAttempt>& attempts) {
  std::vector<std::string> errors;
  for (const auto& a : attempts)
    if (a.seedAttemptOutcome.isLeft()) errors.push_back(a.seedAttemptOutcome.leftValue());
  return errors;
}

corvane::Result<std::vector<SeedScenarioTurn>> runSeedScenariosWith(std::string_view label,
                                                                    const SeedScenarioRunner& runner,
                                                                    const std::vector<SeedScenario>& scenarios) {
  // All scenarios are run before errors are looked at. One error then makes the whole result a
  // failure, so a success holds a turn for every scenario.
  const auto attempts = runSeedScenarioAttemptsWith(label, runner, scenarios);
  const auto errors = seedAttemptErrors(attempts);
  if (!errors.empty()) return corvane::fail(errors.front());
  return seedAttemptTurns(attempts);
}

corvane::Result<std::vector<SeedScenarioTurn>> runSeedScenarios(const std::vector<SeedScenario>& scenarios) {
  return runSeedScenariosWith("deep-submit-job", &frobbit::chatSeedLevel2ViaPallexEval, scenarios);
}

}  // namespace frobbits::seeds
