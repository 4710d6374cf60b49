#include "frobbits/compile_job.hpp"

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles.hpp"

namespace frobbits {

namespace {

// A throttled or overloaded model provider: matched after lower-casing.
constexpr std::string_view kPendingWords[] = {"rate limit", "too many requests", "status 429", "capacity unavailable",
                                              "temporarily unavailable"};
// A run that cannot go on as it stands: matched case and all.
constexpr std::string_view kBlockedWords[] = {"NEEDS-CONTEXT", "CANNOT-FIX", "no .hs compiler location",
                                              "shielding rejected", "codebase drift"};

constexpr std::string_view kLandingNotes = "Frobbit closed compile loop";

}  // namespace

bool compileSucceeded(const frobbit::FrobbitReport& report) { return report.grSucceeded; }

std::int64_t compileRepairCount(const frobbit::FrobbitReport& report) { return report.grRepairCount; }

std::string compileTranscript(const frobbit::FrobbitReport& report) { return frobbit::renderReport(report); }

bool isGearboxLine(std::string_view line) { return frobbit::liveRuntimeTelemetryLine(line); }

std::string compileGearboxText(std::string_view transcript) {
  std::string gearbox;
  for (const auto line : corvane::lineFeedLines(transcript)) {
    if (!isGearboxLine(line)) continue;
    gearbox += line;
    gearbox += '\n';
  }
  return gearbox;
}

std::string compileOutcomeStatus(const frobbit::FrobbitReport& report, std::string_view transcript) {
  if (report.grSucceeded) return "completed";
  const std::string lowered = corvane::unicode::toLower(transcript);
  for (const auto word : kPendingWords)
    if (lowered.find(word) != std::string::npos) return "pending";
  for (const auto word : kBlockedWords)
    if (transcript.find(word) != std::string_view::npos) return "blocked";
  return "returned";
}

std::string landCompileResult(const std::string& operatorName, const std::string& jobId, const std::string& label,
                              const frobbit::FrobbitReport& report) {
  const std::string transcript = compileTranscript(report);
  const std::string status = compileOutcomeStatus(report, transcript);
  const std::string hash = transcriptHash(transcript);
  const std::string recordId = label + "-" + hash;
  const std::string evidenceRef = recordId + "-transcript.txt";
  const EvalFields fields = {{"provider", "frobbit/pallex/veyrin"},
                             {"workboard-job", jobId},
                             {"operator", operatorName},
                             {"terminal-status", status},
                             {"evidence-kind", "closed-compile-loop"}};
  // The row is closed below with the compile outcome, so the record names no job to close.
  const std::string landed =
      landEvalRecord(EvalRecordKind::EvalDrill, recordId, hash, transcript, compileGearboxText(transcript), fields,
                     std::nullopt);
  const std::string stamp = workboard::currentStamp();
  (void)workboard::updateWorkboardJob(jobId, [&](WorkboardRow row) {
    row.rowStatus = status;
    row.rowUpdated = recordId;
    row.rowResultRef = transcript;
    row.rowEvidenceRef = evidenceRef;
    row.rowNotes = std::string(kLandingNotes);
    return row;
  });
  (void)workboard::appendWorkboardEvent(stamp, jobId, status, operatorName, evidenceRef, kLandingNotes);
  // The notes were just replaced, so an earlier landing's marker is gone and this terminal
  // outcome reaches the profile again.
  workboard::maybeApplyProfileForJob(jobId, status);
  return label + ": " + status + "\n" + "job-id: " + jobId + "\n" + transcript + "\n" + landed + "\n";
}

}  // namespace frobbits
