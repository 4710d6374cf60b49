#pragma once
// Frobbits.CompileJob: what becomes of a finished closed compile-repair run that worked an
// assigned workboard job. Its report turns into the transcript, the gearbox telemetry, one of
// four workboard status words, an evaluation record with its evidence files, the job's
// workboard row and event, and the outcome on the operator's profile.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbit/compile_loop.hpp"
#include "frobbit/header.hpp"
#include "frobbits/compile_target.hpp"

namespace frobbits {

bool compileSucceeded(const frobbit::FrobbitReport& report);
std::int64_t compileRepairCount(const frobbit::FrobbitReport& report);
// The rendered report: its four heading lines, then the loop's own transcript.
std::string compileTranscript(const frobbit::FrobbitReport& report);
// A live-runtime telemetry line ("provider-calls:", "swarm-depth:", ... after its blanks).
bool isGearboxLine(std::string_view line);
// The telemetry lines of a transcript, unchanged and in order, each followed by a line feed.
std::string compileGearboxText(std::string_view transcript);

// "completed" for a run that succeeded; otherwise "pending" when the lower-cased transcript
// holds a word of provider throttling, "blocked" when it holds, case and all, a word of a run
// that cannot go on, and "returned" for every other failed run.
std::string compileOutcomeStatus(const frobbit::FrobbitReport& report, std::string_view transcript);

// Lands the run of `label` for the job: the record, then the job's row, its event and the
// profile step (their results are not examined); answers "<label>: <status>", the job id,
// the transcript and the landing's report, each followed by a line feed.
std::string landCompileResult(const std::string& operatorName, const std::string& jobId, const std::string& label,
                              const frobbit::FrobbitReport& report);

// --- closed-loop configuration ---
// Every attempt of a closed loop costs the operator 2 wallet units, paid just before the
// attempt starts; a refusal ends the run. Four powerups change the run: "extra-compile-attempt"
// (one more attempt), "deep-ring-boost" (deep budget and iteration maximum 3 instead of 2),
// "header-patch-first" and "header-location-scout" (the prompt header).

// The configuration of one closed-loop run by `operatorName` on `target`.
frobbit::FrobbitConfig closedLoopConfig(const std::string& operatorName, const CompileTarget& target,
                                        const std::string& taskContext, const std::vector<std::string>& powerups,
                                        frobbit::HeaderVariant header);
// Debits 2 under "compile-attempt:<n>; deep-worker-budget=<budget>" and logs the spend; a
// refusal of the wallet comes back unchanged and logs nothing.
corvane::Result<void> debitCompileAttempt(const std::string& operatorName, std::int64_t deepBudget,
                                          std::int64_t attempt);
frobbit::FrobbitReport runClosedCompileLoopConfigured(const std::string& operatorName, const CompileTarget& target,
                                                      const std::string& taskContext,
                                                      const std::vector<std::string>& powerups,
                                                      frobbit::HeaderVariant header);
// PatchFirst, RiruvaveVizoz or Triage from the header powerups.
frobbit::HeaderVariant selectHeaderVariant(const std::vector<std::string>& powerups);
// The operator's agent policy block (or a block saying it is unavailable) before the context.
std::string effectiveAgentTaskContext(const std::string& operatorName, const std::string& taskContext);
// The first text alone when the second is empty, else both joined by one line feed.
std::string joinContext(std::string_view first, std::string_view second);

// --- closed-loop entry points ---
// Each reads the operator's powerups (an unreadable inventory counts as none) before the
// agent policy, builds the configuration and hands the run's result back unchanged.
frobbit::FrobbitReport runClosedCompileLoop(const std::string& operatorName, const CompileTarget& target);
frobbit::FrobbitReport runClosedCompileLoopWithContext(const std::string& operatorName, const CompileTarget& target,
                                                       const std::string& taskContext);
frobbit::FrobbitReport runClosedCompileLoopWithHeader(const std::string& operatorName, const CompileTarget& target,
                                                      const std::string& taskContext, frobbit::HeaderVariant header);
// The implementation round, with the target's implementation ring depth and iteration maximum.
frobbit::FrobbitReport runClosedImplementationLoopWithContext(const std::string& operatorName,
                                                              const CompileTarget& target,
                                                              const std::string& taskContext);
// One spend check for the attempt after the loop's last, then the Veyrin build.
std::pair<bool, std::string> runClosedWorkflowVerification(const std::string& operatorName,
                                                           const CompileTarget& target);
// A study run: no powerups, no spending, the given ring depth and iteration maximum.
frobbit::FrobbitReport runStudyCompileLoop(const std::string& operatorName, const CompileTarget& target,
                                           std::int64_t ringDepth, std::int64_t iterationMax);

}  // namespace frobbits
