#include "frobbits/eval.hpp"

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/textform.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/assessments/io.hpp"
#include "frobbits/workboard/environment.hpp"

namespace frobbits {

using corvane::fail;
using corvane::Result;

std::string evalRecordEnvelope(EvalRecordKind kind) {
  switch (kind) {
    case EvalRecordKind::EvalLeaderboard: return "FROBBITS_LEADERBOARD_RECORD";
    case EvalRecordKind::EvalCompareSoft: return "FROBBITS_COMPARE_SOFT_RECORD";
    case EvalRecordKind::EvalDispatch: return "FROBBITS_DISPATCH_RECORD";
    case EvalRecordKind::EvalDrill: return "FROBBITS_DRILL_RECORD";
    case EvalRecordKind::EvalAssessment: return "FROBBITS_ASSESSMENT_RECORD";
  }
  return "";
}

Result<std::string> evalLedgerPathForKind(EvalRecordKind kind) {
  switch (kind) {
    case EvalRecordKind::EvalLeaderboard: return frobbit::frobbitsEvaluationLedgerPath();
    case EvalRecordKind::EvalAssessment: return assessments::operatorAssessmentsLogPath();
    default: return frobbit::frobbitsEvaluationsLogPath();
  }
}

namespace {

std::string_view viewLine(EvalRecordKind kind) {
  switch (kind) {
    case EvalRecordKind::EvalLeaderboard:
    case EvalRecordKind::EvalCompareSoft: return "view: frobbits leaderboard";
    case EvalRecordKind::EvalDispatch: return "view: frobbits workboard";
    case EvalRecordKind::EvalDrill: return "view: frobbits returns";
    case EvalRecordKind::EvalAssessment: return "view: frobbits assessments";
  }
  return "";
}

bool safeRecordId(std::string_view id) { return id.find('/') == std::string_view::npos && id.find('\0') == std::string_view::npos; }

std::string noReport(std::string_view message) { return "landed: no\nland-error: " + std::string(message); }

std::string ledgerLines(const std::string& ledger, std::string_view hash, const std::string& evidenceRef) {
  return "ledger: " + ledger + "\ntranscript-hash: " + std::string(hash) + "\nevidence-ref: " + evidenceRef + "\n";
}

}  // namespace

Result<std::string> writeEvidenceSidecars(std::string_view recordId, std::string_view transcript,
                                          std::string_view gearbox) {
  if (!safeRecordId(recordId)) return fail("invalid record id: " + std::string(recordId));
  const auto dir = frobbit::frobbitsEvidenceDirPath();
  if (!dir) return dir;
  if (auto made = corvane::files::ensureDirectory(dir.value()); !made) return fail(made.error());
  const std::string id(recordId);
  for (const auto& [suffix, text] : {std::pair{"-transcript.txt", transcript}, std::pair{"-gearbox.log", gearbox}})
    if (auto w = corvane::files::writeFileAtomic(corvane::paths::join(dir.value(), id + suffix), text); !w)
      return fail(w.error());
  return id + "-transcript.txt";
}

std::string landEvalRecord(EvalRecordKind kind, std::string_view recordId, std::string_view transcriptHashText,
                           std::string_view transcript, std::string_view gearbox, const EvalFields& fields,
                           const std::optional<std::string>& workboardJob) {
  // Checked before anything is written, so a bad id leaves no directory behind either.
  if (!safeRecordId(recordId)) return noReport("invalid record id: " + std::string(recordId));
  if (auto env = frobbit::ensureFrobbitsEnvironmentDirs(); !env) return noReport(env.error());
  const auto ledger = evalLedgerPathForKind(kind);
  if (!ledger) return noReport(ledger.error());
  const auto evidenceRef = writeEvidenceSidecars(recordId, transcript, gearbox);
  if (!evidenceRef) return noReport(evidenceRef.error());

  std::string block = "--- " + evalRecordEnvelope(kind) + " ---\n";
  block += "record-id: " + std::string(recordId) + "\n";
  block += "record-kind: " + corvane::textform::show(kind) + "\n";
  block += "transcript-hash: " + std::string(transcriptHashText) + "\n";
  block += "evidence-ref: " + evidenceRef.value() + "\n";
  for (const auto& [key, value] : fields) block += key + ": " + value + "\n";
  block += "ledger: " + ledger.value() + "\n---\n\n";
  if (auto appended = corvane::files::lockedAppend(ledger.value(), block); !appended) return noReport(appended.error());

  const auto lines = ledgerLines(ledger.value(), transcriptHashText, evidenceRef.value());
  if (workboardJob) {
    const std::string id(recordId), ref = evidenceRef.value();
    auto closed = workboard::updateWorkboardJob(*workboardJob, [&](WorkboardRow row) {
      row.rowStatus = "done";
      row.rowUpdated = id;
      row.rowOperator = "frobbits";
      row.rowEvidenceRef = ref;
      row.rowNotes = "seed-leaderboard-level-2-soft";
      return row;
    });
    if (!closed) return "landed: partial\n" + lines + "workboard-close-error: " + closed.error() + "\n";
  }
  std::string report = "landed: ok\n" + lines;
  if (kind == EvalRecordKind::EvalLeaderboard) {
    std::string winner;
    for (const auto& [key, value] : fields)
      if (key == "winner") {
        winner = value;
        break;
      }
    report += "winner: " + winner + "\n";
  }
  return report + std::string(viewLine(kind)) + "\n";
}

std::string transcriptHash(std::string_view text) {
  std::uint64_t sum = 0;  // wraps like the signed 64-bit sum it prints
  std::int64_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) sum += corvane::utf8::next(text, pos);
  return std::to_string(static_cast<std::int64_t>(sum)) + "-" + std::to_string(count);
}

}  // namespace frobbits
