#include "frobbits/compile_job.hpp"

#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles.hpp"

namespace frobbits {

namespace {

constexpr std::string_view kPendingWords[] = {"rate limit", "too many requests", "status 429", "capacity unavailable",
                                              "temporarily unavailable"};
constexpr std::string_view kBlockedWords[] = {"NEEDS-CONTEXT", "CANNOT-FIX", "no .hs compiler location",
                                              "shielding rejected", "codebase drift"};
constexpr std::string_view kLoopNotes = "Frobbit closed compile loop";

}  // namespace

bool compileSucceeded(const frobbit::FrobbitReport& report) { return report.grSucceeded; }
std::int64_t compileRepairCount(const frobbit::FrobbitReport& report) { return report.grRepairCount; }
std::string compileTranscript(const frobbit::FrobbitReport& report) { return frobbit::renderReport(report); }
bool isGearboxLine(std::string_view line) { return frobbit::liveRuntimeTelemetryLine(line); }

std::string compileGearbox(std::string_view transcript) {
  std::string out;
  for (const auto line : corvane::lineFeedLines(transcript))
    if (isGearboxLine(line)) out.append(line).push_back('\n');
  return out;
}

std::string compileOutcomeStatus(const frobbit::FrobbitReport& report, std::string_view transcript) {
  if (report.grSucceeded) return "completed";
  const auto lowered = normalizeAnswer(transcript);
  for (auto word : kPendingWords)
    if (contains(word, lowered)) return "pending";
  for (auto word : kBlockedWords)
    if (contains(word, transcript)) return "blocked";
  return "returned";
}

std::string landCompileResult(const std::string& operatorName, const std::string& jobId, const std::string& label,
                              const frobbit::FrobbitReport& report) {
  const auto transcript = compileTranscript(report);
  const auto status = compileOutcomeStatus(report, transcript);
  const auto hash = transcriptHash(transcript);
  const auto recordId = label + "-" + hash;
  const auto evidenceRef = recordId + "-transcript.txt";
  const auto landed = landEvalRecord(EvalRecordKind::EvalDrill, recordId, hash, transcript, compileGearbox(transcript),
                                     {{"provider", "frobbit/pallex/veyrin"},
                                      {"workboard-job", jobId},
                                      {"operator", operatorName},
                                      {"terminal-status", status},
                                      {"evidence-kind", "closed-compile-loop"}},
                                     std::nullopt);
  const auto stamp = workboard::currentStamp();
  // The workboard steps report nothing: a job without a row still gets its record and event.
  (void)workboard::updateWorkboardJob(jobId, [&](WorkboardRow row) {
    row.rowStatus = status;
    row.rowUpdated = recordId;
    row.rowResultRef = transcript;
    row.rowEvidenceRef = evidenceRef;
    row.rowNotes = std::string(kLoopNotes);
    return row;
  });
  (void)workboard::appendWorkboardEvent(stamp, jobId, status, operatorName, evidenceRef, kLoopNotes);
  workboard::maybeApplyProfileForJob(jobId, status);
  return label + ": " + status + "\njob-id: " + jobId + "\n" + transcript + "\n" + landed + "\n";
}

}  // namespace frobbits
