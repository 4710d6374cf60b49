/*
 * Runs the level-2 seed scenarios over the shallow and then the deep route, has the paired turns
 * judged, and turns the outcome into a report and an evaluation record. The attempts of both sides
 * feed the pairing, the report, the points and the gearbox evidence, so they are kept whole,
 * failures included. The report must be finished before landing, because its hash names the
 * record. A failed attempt or a failed judge doesn't stop the landing: it shows as status
 * "partial" or as an extra field.
 */
#include "frobbits/seeds/leaderboard.hpp"

#include "frobbit/pallex_client.hpp"
#include "frobbits/catalog/seeds.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/seeds/attempts.hpp"
#include "frobbits/seeds/runner.hpp"
#include "frobbits/seeds/soft.hpp"

namespace frobbits::seeds {

namespace {

// Goes into the record twice, as the "job-id" field and as the last argument of landEvalRecord, so
// both name the same job.
constexpr const char* kJob = "job-seed-l2-eval-001";

// The total is summed here rather than passed in, so it can't disagree with its parts: 7 and 4
// give "total=11 mechanical=7 soft=4".
std::string sideField(std::int64_t mechanical, std::int64_t soft) {
  return "total=" + std::to_string(mechanical + soft) + " mechanical=" + std::to_string(mechanical) +
         " soft=" + std::to_string(soft);
}

// A record field is one line; the failure text keeps its words with its line breaks as blanks.
std::string oneLine(std::string text) {
  // Replaces one character by one, so a carriage return followed by a line feed leaves two blanks.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

std::string renderAttemptGearbox(const SeedScenarioAttempt& attempt) {
  const std::string head = "  scenario-" + std::to_string(attempt.seedAttemptScenario.scenarioNumber) + ":";
  // The error form has no line feed, while the gear form ends with one. The caller adds one to
  // both, so only a gear block is followed by an empty line.
  if (attempt.seedAttemptOutcome.isLeft()) return head + " error=" + attempt.seedAttemptOutcome.leftValue();
  std::string out = head + "\n";
  for (const auto& gear : attempt.seedAttemptOutcome.rightValue().scenarioTurnGearbox) out += "    " + gear + "\n";
  return out;
}

std::string seedAttemptsGearboxText(const std::vector<SeedScenarioAttempt>& shallow,
                                    const std::vector<SeedScenarioAttempt>& deep) {
  std::string out = "shallow-gearbox:\n";
  for (const auto& a : shallow) out += renderAttemptGearbox(a) + "\n";
  out += "\ndeep-gearbox:\n";
  for (const auto& a : deep) out += renderAttemptGearbox(a) + "\n";
  return out + "\n";
}

std::string landLeaderboardRecord(const std::vector<SeedScenarioAttempt>& shallow,
                                  const std::vector<SeedScenarioAttempt>& deep, const SeedSoftResult& judged,
                                  const std::string& report) {
  // A named empty list gives the reference below something to bind to for the rest of the function
  // when the judge failed.
  const std::vector<SeedSoftAssessment> none;
  const std::vector<SeedSoftAssessment>& assessments = judged ? judged.value() : none;
  const std::int64_t shallowMechanical = seedMechanicalPoints(attemptTurns(shallow));
  const std::int64_t deepMechanical = seedMechanicalPoints(attemptTurns(deep));
  const std::int64_t shallowSoft = seedSoftPoints("shallow", assessments);
  const std::int64_t deepSoft = seedSoftPoints("deep", assessments);
  const std::int64_t shallowTotal = shallowMechanical + shallowSoft;
  const std::int64_t deepTotal = deepMechanical + deepSoft;
  // Equal totals are a tie, also when the parts differ: 6+3 against 9+0.
  const char* winner = deepTotal > shallowTotal   ? "deep-submit-job"
                       : shallowTotal > deepTotal ? "shallow-submit-job"
                                                  : "tie";
  EvalFields fields = {
      {"job-id", kJob},
      {"challenge", "seed-level-2-soft"},
      {"status", allAttemptsOk(shallow) && allAttemptsOk(deep) ? "complete" : "partial"},
      {"shallow-submit-job", sideField(shallowMechanical, shallowSoft)},
      {"deep-submit-job", sideField(deepMechanical, deepSoft)},
      {"winner", winner},
      {"soft-summary", renderSoftWinnerSummary(assessments)},
  };
  // Added only on failure, so a record without this field was scored with the judge's assessments.
  if (!judged) fields.emplace_back("soft-error", oneLine(judged.error()));
  const std::string hash = transcriptHash(report);
  // Without an id nothing is landed from here, and the refusal text takes the place of the landing
  // text.
  const auto id = freeRecordId("leaderboard-" + hash, report);
  if (!id) return landingRefused(id.error());
  return landEvalRecord(EvalRecordKind::EvalLeaderboard, id.value(), hash, report,
                        seedAttemptsGearboxText(shallow, deep), fields, std::string(kJob));
}

std::string seedLeaderboardLevel2Soft() {
  const auto shallow = runSeedScenarioAttemptsSerialWith("shallow-submit-job",
                                                         &frobbit::chatSeedLevel2ShallowViaPallexEval,
                                                         catalog::seedLevel2());
  const auto deep =
      runSeedScenarioAttemptsSerialWith("deep-submit-job", &frobbit::chatSeedLevel2ViaPallexEval, catalog::seedLevel2());
  // attemptTurns drops failed attempts, so a scenario that failed on either side is not judged.
  const auto judged = runSeedSoftAssessments(matchingSeedPairs(attemptTurns(shallow), attemptTurns(deep)));
  const std::string report = renderSeedLeaderboardSoftAttempts(shallow, deep, judged);
  return report + "\n" + landLeaderboardRecord(shallow, deep, judged, report);
}

}  // namespace frobbits::seeds
