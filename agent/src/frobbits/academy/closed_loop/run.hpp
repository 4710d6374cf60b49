#pragma once
// Frobbits.Academy.ClosedLoop.Run: one agent through one compile drill, live. The drill's
// fixture project is rebuilt, the closed compile loop runs on it under the agent's name with a
// prompt header and an attempt limit, an assessment record is landed, and the transcript is
// judged into a `ClosedLoopOutcome`. The closed-loop exams and the compiler-landed trial axis
// call it once per drill; they, not the run, keep the ledger rows.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "corvane/core/textform.hpp"
#include "frobbit/compile_loop.hpp"
#include "frobbit/header.hpp"
#include "frobbits/compile_target.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/fixtures.hpp"
#include "frobbits/types.hpp"

namespace frobbits::academy {

struct ClosedLoopOutcome {
  std::string outcomeDrill;
  bool outcomePassed = false;  // the verdict held and the record landed
  bool outcomeOnline = false;  // the transcript shows live model work
  std::int64_t outcomeRepairs = 0;
  std::int64_t outcomeAttempts = 0;  // countAttempts of the transcript
  std::string outcomeHeader;         // "PatchFirst", "Triage" or "RiruvaveVizoz"
  std::string outcomeEvidence;       // "<record id>-transcript.txt"; empty in a failed outcome
  std::string outcomeHash;           // transcriptHash of outcomeTranscript
  std::string outcomeTranscript;
  bool operator==(const ClosedLoopOutcome&) const = default;
};
CORVANE_RECORD(ClosedLoopOutcome, outcomeDrill, outcomePassed, outcomeOnline, outcomeRepairs, outcomeAttempts,
               outcomeHeader, outcomeEvidence, outcomeHash, outcomeTranscript)

// The lines that begin exactly "attempt: " (line feeds only split lines).
std::int64_t countAttempts(std::string_view transcript);
// The outcome of a run that ended without a loop report: the message as its transcript.
ClosedLoopOutcome failedOutcome(const CompileDrill& drill, std::string_view header, std::string_view message);
// The seven "  key: value" lines of an outcome; hash and transcript are never shown.
std::string renderClosedLoopOutcome(const ClosedLoopOutcome& outcome);

// The verdict of a loop report: success, a repair, an online transcript, a compiler failure
// marker and a landing marker, and neither "shielding rejected" nor "attempt limit reached" in
// any case.
bool closedLoopReportPasses(const frobbit::FrobbitReport& report);
// Model telemetry ("provider-calls:", "quarn-route:"), a "verdict-escape:" count of 0, and no
// offline marker once the zero escape lines are gone.
bool closedLoopTranscriptOnline(std::string_view transcript);
// A live-runtime telemetry line, or "intelligence-telemetry:" after leading blanks (U+0020).
bool closedLoopLiveTelemetryLine(std::string_view line);

// The three outside steps of a run; tests put stand-ins into them, the commands use
// `standardClosedLoopDrillSteps`. A set-up failure is raised, never turned into text.
struct ClosedLoopDrillSteps {
  std::function<DrillFixture(const CompileDrill&)> setUp;
  std::function<frobbit::FrobbitReport(const std::string& operatorName, const CompileTarget& target,
                                       std::string_view taskContext, frobbit::HeaderVariant variant)>
      loop;
  std::function<std::string(EvalRecordKind kind, const std::string& recordId, const std::string& hash,
                            std::string_view transcript, std::string_view gearbox, const EvalFields& fields,
                            const std::optional<std::string>& workboardJob)>
      land;
};
const ClosedLoopDrillSteps& standardClosedLoopDrillSteps();

ClosedLoopOutcome runClosedLoopDrill(const std::string& operatorName, const std::string& examId,
                                     frobbit::HeaderVariant header, std::int64_t attemptLimit,
                                     const CompileDrill& drill,
                                     const ClosedLoopDrillSteps& steps = standardClosedLoopDrillSteps());

}  // namespace frobbits::academy
