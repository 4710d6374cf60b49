/*
 * Sends one catalogue drill to Pallex, has a second job score the answer, and files the scores.
 * assessDrill puts the drill turn's reply into the assessor's prompt, and the assessor's reply
 * then goes through dimensionScores, whose result fills both the stored assessment and the
 * record's dimensions field. An unknown drill, an environment that is not ready, a failed drill or
 * a failed assessor ends the command with a text before an assessment is appended or a record
 * landed. The line parser also stands alone, so other callers can read the same DIMENSION format.
 */
#include "frobbits/drills/assess.hpp"

#include <algorithm>

#include "corvane/core/intlex.hpp"
#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/assessments.hpp"
#include "frobbits/assessments/io.hpp"
#include "frobbits/drills/data.hpp"
#include "frobbits/drills/run.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/workboard/environment.hpp"

namespace frobbits::drills {
namespace {

constexpr std::string_view kAssessor = "criterion";
constexpr std::string_view kDimensionWord = "DIMENSION ";

std::string assessorCharge() {
  std::string charge = "Dimensions to judge:";
  for (const auto& name : assessmentDimensions()) charge.append(" ").append(name);
  return charge;
}

// Keeps reply order on one line: clarity 7 and depth 9 give "clarity=7, depth=9". "none" stops the
// record field from being empty when the reply had no readable line.
std::string scoresField(const std::vector<DimensionScore>& scores) {
  if (scores.empty()) return "none";
  std::string out;
  for (const auto& [name, score] : scores) {
    if (!out.empty()) out += ", ";
    out.append(name).append("=").append(std::to_string(score));
  }
  return out;
}

}  // namespace

std::optional<DimensionScore> parseDimensionLine(std::string_view line) {
  line = corvane::trimStartView(line);
  // The match is case-sensitive and includes the trailing space, so "Dimension depth: 5" and
  // "DIMENSIONS: 5" are both passed over. substr stops at the end of a short line, so no length
  // check is needed first.
  if (line.substr(0, kDimensionWord.size()) != kDimensionWord) return std::nullopt;
  line.remove_prefix(kDimensionWord.size());
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // The first colon ends the name and the number must come straight after it, white space aside.
  // "DIMENSION depth: 12/10 good" gives the name "depth" and the number 12, which the clamp below
  // turns into 10.
  const auto number =
      corvane::intlex::readIntegerPrefix(corvane::trimStartView(line.substr(colon + 1)), corvane::intlex::IntMode::QualityScore);
  if (!number) return std::nullopt;
  const std::string name = corvane::trim(line.substr(0, colon));
  // Tested after trimming, so a line such as "DIMENSION  : 7" is dropped instead of yielding a
  // score without a name.
  if (name.empty()) return std::nullopt;
  return DimensionScore{name, std::clamp<std::int64_t>(number->value, 1, 10)};
}

// Unreadable lines are skipped without a trace, so prose around the scores does no harm. A
// dimension the assessor names twice stays in the list twice.
std::vector<DimensionScore> dimensionScores(std::string_view reply) {
  std::vector<DimensionScore> scores;
  for (const auto line : corvane::lineFeedLines(reply))
    if (auto score = parseDimensionLine(line)) scores.push_back(std::move(*score));
  return scores;
}

std::string renderDimensionAverages(std::string_view reply) {
  const auto scores = dimensionScores(reply);
  if (scores.empty()) return "dimension-scores: (unparsed)";
  std::string out = "dimension-scores:\n";
  for (const auto& [name, score] : scores) out.append("  ").append(name).append(": ").append(std::to_string(score)).append("\n");
  return out;
}

std::string assessDrill(const std::string& drillId) {
  std::vector<const CompileDrill*> selected;
  for (const auto& drill : compileDrills())
    if (drill.drillId == drillId) selected.push_back(&drill);
  // Exactly one match is required, so an id that occurred twice in the catalogue would be refused
  // like an unknown one. The pointer kept below stays valid because the catalogue is a static that
  // is not changed after it is built.
  if (selected.size() != 1) return "assess-drill: unknown drill: " + drillId + "\n" + compileDrillsText();
  const CompileDrill& drill = *selected.front();

  // Comes before both Pallex jobs, so an environment that is not ready costs no job.
  if (auto ready = workboard::ensureWorkboardReady(); !ready)
    return "assess-drill: environment not ready\nerror: " + ready.error();
  const auto turn = runCompileDrill(drill);
  if (!turn) return "assess-drill: drill failed: " + turn.error();

  // The assessor gets the same prompt the drill was sent with and the bare reply. The format check
  // and signal counts from gradeDrill are left out, so they cannot sway its scores.
  const std::string prompt = corvane::joinLines({"TASK:", drillPrompt(drill), "SUBMISSION:", turn->drillTurnReply});
  const auto judged = frobbit::submitQuarnJobViaPallexEvalBudget(2, "submit-job", "quality-rubric/1", "quality-scores/1",
                                                                 assessorCharge(), prompt);
  if (!judged) return "assess-drill: assessor failed: " + judged.error();
  const std::string& reply = judged->submitArtifact;

  const std::string stamp = workboard::currentStamp();
  // Built from the drill id alone, with no hash of the reply: drill-hs-101 gives
  // "drill-assess-drill-hs-101" on each run.
  const std::string recordId = "drill-assess-" + drill.drillId;
  const auto sidecars = writeEvidenceSidecars(recordId, prompt, reply);
  const auto scores = dimensionScores(reply);
  const std::string operatorName(kDrillOperator);
  // When the sidecar files could not be written the assessment is still stored, with an empty
  // string in place of their reference.
  const OperatorAssessment assessment{operatorName,
                                      std::string(kAssessor),
                                      drill.drillId,
                                      "drill",
                                      stamp,
                                      scores,
                                      sidecars ? sidecars.value() : std::string()};
  const auto appended = assessments::appendOperatorAssessment(assessment);

  // The record is landed even if appending the assessment failed, so the judged reply is kept and
  // the append error is added to the report further down.
  const std::string landing =
      landEvalRecord(EvalRecordKind::EvalAssessment, recordId, transcriptHash(reply), reply,
                     "assessor: " + std::string(kAssessor) + "\nsubject: " + drill.drillId,
                     {{"operator", operatorName},
                      {"assessor", std::string(kAssessor)},
                      {"drill-id", drill.drillId},
                      {"dimensions", scoresField(scores)}},
                     std::nullopt);

  std::vector<std::string> report = {"assess-drill: ok",         "operator: " + operatorName,
                                     "assessor: " + std::string(kAssessor), renderDrillTurn(*turn),
                                     "assessor-scorecard:",      reply,
                                     renderDimensionAverages(reply)};
  // A lost assessment must not read as a plain success.
  if (!appended) report.push_back("assessment-error: " + appended.error());
  report.push_back(landing);
  return corvane::joinLines(report);
}

}  // namespace frobbits::drills
