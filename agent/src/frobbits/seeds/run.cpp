/*
 * Carries out the seed benchmark commands: each puts catalogue entries to a runner and hands the
 * result to a renderer. The plain comparison runs the scenarios of a side in parallel and gives up
 * a side on any error, while the soft one runs them one by one and keeps failed attempts for its
 * report. Only the soft comparison lands a record, after its report is complete.
 */
#include "frobbits/seeds/run.hpp"

#include "frobbit/pallex_client.hpp"
#include "frobbits/catalog/seeds.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/seeds/attempts.hpp"
#include "frobbits/seeds/leaderboard.hpp"
#include "frobbits/seeds/render2.hpp"
#include "frobbits/seeds/runner.hpp"

namespace frobbits::seeds {

namespace {

constexpr const char* kShallow = "shallow-submit-job";
constexpr const char* kDeep = "deep-submit-job";

// One failure discards the side's turns. The error kept is the first in scenario order, which need
// not be the first to have happened.
SeedSide foldSide(const std::vector<SeedScenarioAttempt>& attempts) {
  const auto errors = seedAttemptErrors(attempts);
  if (!errors.empty()) return corvane::fail(errors.front());
  return seedAttemptTurns(attempts);
}

}  // namespace

std::string seedRunLevel1() { return renderSeedRun(runSeedTurns(catalog::seedLevel1())); }

std::string seedRunLevel2() { return renderSeedScenarioRun(runSeedScenarios(catalog::seedLevel2())); }

std::string seedRunLevel2Only(std::string_view selector) {
  std::vector<SeedScenario> chosen;
  for (const auto& s : catalog::seedLevel2())
    if (std::to_string(s.scenarioNumber) == selector) chosen.push_back(s);
  // Refuses no match and also a number that occurs twice, so exactly one scenario is run.
  if (chosen.size() != 1)
    return "seed-run-level-2: unknown scenario: " + std::string(selector) + " (expected 1.." +
           std::to_string(catalog::seedLevel2().size()) + ")";
  return renderSeedScenarioRun(runSeedScenarios(chosen));
}

std::string seedCompareLevel2() {
  // This call returns only when all its threads are done, so shallow and deep jobs don't overlap.
  const auto shallow =
      runSeedScenarioAttemptsWith(kShallow, &frobbit::chatSeedLevel2ShallowViaPallexEval, catalog::seedLevel2());
  const auto deep = runSeedScenarioAttemptsWith(kDeep, &frobbit::chatSeedLevel2ViaPallexEval, catalog::seedLevel2());
  return renderSeedComparison(foldSide(shallow), foldSide(deep));
}

std::string seedCompareLevel2Soft() {
  const auto shallow =
      runSeedScenarioAttemptsSerialWith(kShallow, &frobbit::chatSeedLevel2ShallowViaPallexEval, catalog::seedLevel2());
  const auto deep =
      runSeedScenarioAttemptsSerialWith(kDeep, &frobbit::chatSeedLevel2ViaPallexEval, catalog::seedLevel2());
  const auto judged = runSeedSoftAssessments(matchingSeedPairs(attemptTurns(shallow), attemptTurns(deep)));
  const std::string report = renderSeedComparisonSoftAttempts(shallow, deep, judged);
  // The hash of the finished report is part of the record id and is also passed to the landing, so
  // the report must not change after this line.
  const std::string hash = transcriptHash(report);
  const auto id = freeRecordId("compare-soft-" + hash, report);
  const std::string landed =
      id ? landEvalRecord(EvalRecordKind::EvalCompareSoft, id.value(), hash, report,
                          seedAttemptsGearboxText(shallow, deep),
                          {{"provider-shallow", "pallex:submit-job"}, {"provider-deep", "pallex:deep-submit-job"}},
                          std::nullopt)
         : landingRefused(id.error());
  // The report is returned even when the record was refused; the refusal text then follows it.
  return report + "\n" + landed;
}

}  // namespace frobbits::seeds
