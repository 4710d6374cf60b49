#pragma once
// Frobbits.CompileJob: live closed-loop work for one operator, and what becomes of it. The
// compile target, the operator's powerups and agent policy make the loop's configuration,
// whose hook pays every attempt from the operator's wallet; six entry points start the compile
// loop, the implementation round, the verification build or a study run. A finished run that
// worked an assigned workboard job turns into the transcript, the gearbox telemetry, one of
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

// --- the closed-loop configuration of one operator's run ---

// `PatchFirst` with "header-patch-first", else `RiruvaveVizoz` with "header-location-scout",
// else `Triage`.
frobbit::HeaderVariant selectHeaderVariant(const std::vector<std::string>& powerups);
// The first text alone when the second is empty, else both with one line feed between them.
std::string joinContext(std::string_view first, std::string_view second);
// The operator's agent policy block in front of the task context; an operator that cannot be
// looked up gets a "FROBBITS_AGENT_POLICY_UNAVAILABLE" block instead, so the run still goes on.
std::string effectiveAgentTaskContext(const std::string& operatorName, std::string_view taskContext);
// Pays one attempt (2 units, label "compile-attempt:<n>; deep-worker-budget=<b>") from the
// operator's wallet and logs it; a refusal comes back unchanged and logs nothing.
corvane::Result<void> debitCompileAttempt(const std::string& operatorName, std::int64_t deepBudget,
                                          std::int64_t attempt);
// The loop's configuration: the target's paths and attempts (+1 with "extra-compile-attempt"),
// ring depth 2, budget and iteration maximum 2 (3 with "deep-ring-boost"), and the debit of
// every attempt as its before-attempt hook.
frobbit::FrobbitConfig closedLoopConfig(const std::string& operatorName, const CompileTarget& target,
                                        const std::string& taskContext, const std::vector<std::string>& powerups,
                                        frobbit::HeaderVariant variant);
frobbit::FrobbitReport runClosedCompileLoopConfigured(const std::string& operatorName, const CompileTarget& target,
                                                      const std::string& taskContext,
                                                      const std::vector<std::string>& powerups,
                                                      frobbit::HeaderVariant variant);

// --- the entry points of live closed-loop work ---
// Each reads the operator's powerups (an unreadable inventory counts as none) before the
// agent's profile, and hands back its run's result unchanged.

frobbit::FrobbitReport runClosedCompileLoop(const std::string& operatorName, const CompileTarget& target);
frobbit::FrobbitReport runClosedCompileLoopWithContext(const std::string& operatorName, const CompileTarget& target,
                                                       std::string_view taskContext);
frobbit::FrobbitReport runClosedCompileLoopWithHeader(const std::string& operatorName, const CompileTarget& target,
                                                      std::string_view taskContext, frobbit::HeaderVariant variant);
// The implementation round on the target's implementation ring depth and iteration maximum.
frobbit::FrobbitReport runClosedImplementationLoopWithContext(const std::string& operatorName,
                                                              const CompileTarget& target,
                                                              std::string_view taskContext);
// Pays the attempt after the loop's last one, then runs the verification build; a refused
// payment gives false and "frobbit-verification: compile spend blocked" with the refusal.
std::pair<bool, std::string> runClosedWorkflowVerification(const std::string& operatorName,
                                                           const CompileTarget& target);
// A study run: the given ring depth and iteration maximum, no powerups, nothing paid.
frobbit::FrobbitReport runStudyCompileLoop(const std::string& operatorName, const CompileTarget& target,
                                           std::int64_t ringDepth, std::int64_t iterationMax);

}  // namespace frobbits
