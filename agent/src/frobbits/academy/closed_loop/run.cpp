/*
 * Runs one drill through the closed compile loop and grades the result. The fixture is set up, the
 * loop works on the target made from it, and the loop's report is turned into a transcript. The
 * hash, the record id, the attempt count, the online test and much of the verdict are taken from
 * that transcript. The evidence record is landed last, and a drill passes only when the verdict is
 * good and the record has landed.
 */
#include "frobbits/academy/closed_loop/run.hpp"

#include <array>

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbits/compile_job.hpp"
#include "frobbits/drills/fix.hpp"
#include "frobbits/evidence/online.hpp"

namespace frobbits::academy {

namespace {

constexpr std::string_view kAttemptPrefix = "attempt: ";
// One marker of each list is enough, but the verdict needs a hit in both: a compiler failure and a
// landed change.
constexpr std::array<std::string_view, 2> kCompilerMarkers = {"skein:cabal:error", "skein:cabal:failed"};
constexpr std::array<std::string_view, 3> kLandingMarkers = {"hs-json-diff-apply: ok", "hs-json-diff-submit: ok",
                                                             "hs-reconcile-submit: ok"};

bool containsAny(std::string_view text, std::span<const std::string_view> needles) {
  for (const auto n : needles)
    if (text.find(n) != std::string_view::npos) return true;
  return false;
}

// Keeps the telemetry lines in transcript order, each closed by a line feed; they go into the
// evidence record beside the full transcript.
std::string telemetryExtract(std::string_view transcript) {
  std::string extract;
  for (const auto line : corvane::lineFeedLines(transcript))
    if (closedLoopLiveTelemetryLine(line)) {
      extract += line;
      extract += '\n';
    }
  return extract;
}

}  // namespace

std::int64_t countAttempts(std::string_view transcript) {
  std::int64_t count = 0;
  // The prefix must stand at the very start of the line. "attempt: 2" counts, while the same text
  // after two blanks does not.
  for (const auto line : corvane::lineFeedLines(transcript))
    if (line.starts_with(kAttemptPrefix)) ++count;
  return count;
}

ClosedLoopOutcome failedOutcome(const CompileDrill& drill, std::string_view header, std::string_view message) {
  // No transcript exists here, so the message takes its place and is also what gets hashed. The
  // evidence stays empty because no record was landed.
  return ClosedLoopOutcome{drill.drillId, false, false, 0, 0, std::string(header), "", transcriptHash(message),
                           std::string(message)};
}

std::string renderClosedLoopOutcome(const ClosedLoopOutcome& o) {
  return corvane::unlines(std::vector<std::string>{
      "  drill: " + o.outcomeDrill, std::string("  status: ") + (o.outcomePassed ? "passed" : "failed"),
      std::string("  online: ") + (o.outcomeOnline ? "True" : "False"), "  repairs: " + std::to_string(o.outcomeRepairs),
      "  attempts: " + std::to_string(o.outcomeAttempts), "  header: " + o.outcomeHeader,
      "  evidence: " + o.outcomeEvidence});
}

bool closedLoopReportPasses(const frobbit::FrobbitReport& report) {
  const std::string transcript = compileTranscript(report);
  const std::string lower = corvane::unicode::toLower(transcript);
  // Success alone does not pass: a report that succeeded with 0 repairs fails, since nothing was
  // repaired. The markers are matched in their exact case, the two refusal texts in a lower-cased
  // copy, so any casing of those fails the drill.
  return report.grSucceeded && report.grRepairCount > 0 && closedLoopTranscriptOnline(transcript) &&
         containsAny(transcript, kCompilerMarkers) && containsAny(transcript, kLandingMarkers) &&
         lower.find("shielding rejected") == std::string::npos &&
         lower.find("attempt limit reached") == std::string::npos;
}

bool closedLoopTranscriptOnline(std::string_view transcript) {
  if (transcript.find("provider-calls:") == std::string_view::npos) return false;
  if (transcript.find("quarn-route:") == std::string_view::npos) return false;
  // The escape count must be readable and exactly 0; a transcript without a readable count is not
  // taken as online.
  const auto escapes = evidence::parseVerdictEscapeCount(transcript);
  if (!escapes || *escapes != 0) return false;
  // The zero-escape line is removed first, so its own wording has no say in the offline test.
  return !evidence::isOfflineTranscript(evidence::withoutZeroEscapeLine(transcript));
}

bool closedLoopLiveTelemetryLine(std::string_view line) {
  if (evidence::liveRuntimeTelemetryLine(line)) return true;
  // Only blanks are skipped, so a TAB before the word prevents the match. An empty or all-blank
  // line gives npos and is no telemetry.
  const auto start = line.find_first_not_of(' ');
  return start != std::string_view::npos && line.substr(start).starts_with("intelligence-telemetry:");
}

const ClosedLoopDrillSteps& standardClosedLoopDrillSteps() {
  static const ClosedLoopDrillSteps steps{
      [](const CompileDrill& drill) {
        // The three steps themselves, so a set-up failure is raised and ends the command.
        return materializeDrillFixture(fixturesRootPath(), fixtureMachineWemblePath(), drill.drillId, drill);
      },
      runClosedCompileLoopWithHeader, landEvalRecord};
  return steps;
}

ClosedLoopOutcome runClosedLoopDrill(const std::string& operatorName, const std::string& examId,
                                     frobbit::HeaderVariant header, std::int64_t attemptLimit,
                                     const CompileDrill& drill, const ClosedLoopDrillSteps& steps) {
  // The fixture has to exist before the loop starts, because the compile target is built from it.
  const DrillFixture fixture = steps.setUp(drill);
  const CompileTarget target = drills::fixtureCompileTarget(fixture, attemptLimit);
  const frobbit::FrobbitReport report = steps.loop(operatorName, target, "", header);
  const std::string transcript = compileTranscript(report);
  const std::string hash = transcriptHash(transcript);
  // The hash is part of the id, so for the same operator, exam and drill, equal transcripts share
  // a base id.
  const std::string baseId = "closed-loop-" + operatorName + "-" + examId + "-" + drill.drillId + "-" + hash;
  const bool verdict = closedLoopReportPasses(report);
  const std::string gearbox = telemetryExtract(transcript);
  const std::string headerText = corvane::textform::show(header);
  // The status recorded here is the verdict alone, because the landing result is not known until
  // the record has been handed over.
  const EvalFields fields = {{"operator", operatorName},           {"exam", examId},
                             {"drill", drill.drillId},             {"status", verdict ? "passed" : "failed"},
                             {"header", headerText},               {"repairs", std::to_string(report.grRepairCount)}};
  // Two transcripts can share a hash; a later run must not replace the evidence an earlier
  // row points at, so the record goes under the first id whose transcript is free or equal.
  const auto id = freeRecordId(baseId, transcript);
  // Without a usable id nothing is landed. The base id still names the evidence in the outcome,
  // and the refusal text takes the place of the landing text.
  const std::string recordId = id ? id.value() : baseId;
  const std::string landed = id ? steps.land(EvalRecordKind::EvalAssessment, recordId, hash, transcript, gearbox,
                                             fields, std::nullopt)
                                : landingRefused(id.error());
  // The landing is judged by its text, so this phrase has to match what the landing step prints.
  const bool recorded = landed.find("landed: ok") != std::string::npos;
  // The online flag is worked out apart from the verdict: a drill that failed for want of a repair
  // can still show as online. The evidence name is the record id used above, not the base id, so
  // the ledger row points at this run's own transcript.
  return ClosedLoopOutcome{drill.drillId,
                           verdict && recorded,
                           closedLoopTranscriptOnline(transcript),
                           report.grRepairCount,
                           countAttempts(transcript),
                           headerText,
                           recordId + "-transcript.txt",
                           hash,
                           transcript};
}

}  // namespace frobbits::academy
