/*
 * Runs drills whose replies are graded as text and records the outcome. drillRunOnly marks the
 * stage's workboard row as running, runs the turn and hands over to landDrillWork or
 * drillRunFailed. Both then work in the same order: the row, an event, the profile step and the
 * evaluation record. drillRunStage uses the same turn and grading but calls none of the landing
 * functions.
 */
#include "frobbits/drills/run.hpp"

#include <vector>

#include "corvane/core/text.hpp"
#include "frobbits/drills/data.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles.hpp"

namespace frobbits::drills {
namespace {

constexpr std::string_view kProvider = "frobbit/pallex fix chain";

// Shared by the success and failure landings, so both kinds of record carry the same keys and
// differ in terminal-status.
EvalFields drillRecordFields(const std::string& operatorName, const CompileDrill& drill, const std::string& jobId,
                             const std::string& status) {
  return {{"operator", operatorName},
          {"drill-id", drill.drillId},
          {"workboard-job", jobId},
          {"terminal-status", status},
          {"provider", std::string(kProvider)}};
}

}  // namespace

std::string drillRunOnly(const std::string& drillId) {
  std::vector<const CompileDrill*> selected;
  for (const auto& drill : compileDrills())
    if (drill.drillId == drillId) selected.push_back(&drill);
  if (selected.size() != 1) return "drill-run: unknown drill: " + drillId + "\n" + compileDrillsText();
  const CompileDrill& drill = *selected.front();

  // Has to succeed before the row and event steps below, which ignore their own failures.
  if (auto ready = workboard::ensureWorkboardReady(); !ready)
    return "drill-run: environment not ready\nerror: " + ready.error();
  const std::string stamp = workboard::currentStamp();
  const std::string jobId = drillWorkboardJobId(drill);
  const std::string operatorName(kDrillOperator);
  const std::string startNotes = "drill-run started " + drill.drillId;
  // A drill whose stage has no workboard row still runs: the row steps are not inspected.
  (void)workboard::updateWorkboardJob(jobId, [&](WorkboardRow row) {
    // The row comes in by value and goes back whole, so fields not set here, such as the result
    // and evidence references, are returned as they came.
    row.rowStatus = "running";
    row.rowUpdated = stamp;
    row.rowOperator = operatorName;
    row.rowNotes = startNotes;
    return row;
  });
  (void)workboard::appendWorkboardEvent(stamp, jobId, "running", operatorName, "", startNotes);

  auto turn = runCompileDrill(drill);
  // Either exit gives the row a final status, so a turn that ends in an error does not leave it at
  // "running".
  if (!turn) return drillRunFailed(operatorName, drill, turn.error());
  return landDrillWork(operatorName, drill, *turn);
}

std::string landDrillWork(const std::string& operatorName, const CompileDrill& drill, const DrillTurn& turn) {
  // A fresh stamp, so the closing event is not dated with the start of the run.
  const std::string stamp = workboard::currentStamp();
  const std::string transcript = renderDrillTurn(turn);
  // The hash becomes part of the record id, which in turn names the evidence and fills the row.
  // The transcript must therefore be complete before this point and stay unchanged after it.
  const std::string hash = transcriptHash(transcript);
  const std::string recordId = "drill-" + drill.drillId + "-" + hash;
  const std::string evidenceRef = recordId + "-transcript.txt";
  const std::string status = drillTerminalStatus(turn);
  const std::string jobId = drillWorkboardJobId(drill);
  (void)workboard::updateWorkboardJob(jobId, [&](WorkboardRow row) {
    row.rowStatus = status;
    // Holds the record id once the turn has landed, where the running step stored a stamp.
    row.rowUpdated = recordId;
    row.rowOperator = operatorName;
    row.rowResultRef = transcript;
    row.rowEvidenceRef = evidenceRef;
    row.rowNotes = "drill-run " + drill.drillId;
    return row;
  });
  (void)workboard::appendWorkboardEvent(stamp, jobId, status, operatorName, evidenceRef, "drill-id=" + drill.drillId);
  workboard::maybeApplyProfileForJob(jobId, status);
  const std::string landing = landEvalRecord(EvalRecordKind::EvalDrill, recordId, hash, transcript,
                                             drillGearboxText(drill, turn),
                                             drillRecordFields(operatorName, drill, jobId, status), std::nullopt);
  // "ok" says that the turn was completed and went through landing, not that the fix was accepted:
  // a reply that missed the action format still starts with this line while its row status is
  // "failed".
  return corvane::joinLines({"drill-run: ok", transcript, landing});
}

std::string drillRunFailed(const std::string& operatorName, const CompileDrill& drill, const std::string& detail) {
  const std::string stamp = workboard::currentStamp();
  // Already carries the command's prefix, so the final report adds no heading. The detail is kept
  // as received here, while the event text drops its leading white space.
  const std::string transcript = "drill-run: failed: " + detail;
  const std::string hash = transcriptHash(transcript);
  // The "drill-fail-" prefix keeps these ids apart from those of completed turns, which continue
  // with the drill id straight after "drill-".
  const std::string recordId = "drill-fail-" + drill.drillId + "-" + hash;
  const std::string jobId = drillWorkboardJobId(drill);
  (void)workboard::updateWorkboardJob(jobId, [&](WorkboardRow row) {
    row.rowStatus = "failed";
    row.rowUpdated = recordId;
    row.rowOperator = operatorName;
    row.rowResultRef = transcript;
    row.rowNotes = "drill-run failed " + drill.drillId;
    return row;
  });
  (void)workboard::appendWorkboardEvent(stamp, jobId, "failed", operatorName, "",
                                        "drill-run failed: " + corvane::trimStart(detail));
  workboard::maybeApplyProfileForJob(jobId, "failed");
  // There is no turn to take gearbox lines from, so the side text is just the drill id and the
  // error.
  const std::string gearbox = "drill-id: " + drill.drillId + "\nerror: " + detail;
  const std::string landing = landEvalRecord(EvalRecordKind::EvalDrill, recordId, hash, transcript, gearbox,
                                             drillRecordFields(operatorName, drill, jobId, "failed"), std::nullopt);
  return corvane::joinLines({transcript, landing});
}

std::string drillRunStage(const std::string& stage) {
  // Compared as text and never parsed, so "3" selects stage 3 while "03" or "three" selects
  // nothing and gets the "no drills" answer.
  std::vector<const CompileDrill*> selected;
  for (const auto& drill : compileDrills())
    if (std::to_string(drill.drillStage) == stage) selected.push_back(&drill);
  if (selected.empty()) return "drill-stage: no drills at stage " + stage;

  std::vector<std::string> parts;
  std::size_t clean = 0;
  for (const auto* drill : selected) {
    const auto turn = runCompileDrill(*drill);
    // One failed drill does not stop the stage: its error takes the place of its report and it
    // still counts in the total.
    if (!turn) {
      parts.push_back("failed: " + turn.error());
      continue;
    }
    // Expected signals are not required, so a turn that hit none of them is clean if its format
    // was accepted and no anti signal appeared.
    if (turn->drillTurnActionOk && turn->drillTurnAntiHits == 0) ++clean;
    parts.push_back(renderDrillTurn(*turn));
  }
  // Put in front last because the count is known only after the loop. Four drills with one failure
  // and one anti-signal hit, the rest clean, give "drill-stage: ok 2/4 clean".
  parts.insert(parts.begin(),
               "drill-stage: ok " + std::to_string(clean) + "/" + std::to_string(selected.size()) + " clean");
  return corvane::joinLines(parts);
}

}  // namespace frobbits::drills
