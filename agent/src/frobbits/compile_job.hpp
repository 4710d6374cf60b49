#pragma once
// Frobbits.CompileJob: a finished closed compile-repair run as the workboard sees it: its
// transcript, its gearbox text, its status word, and the landing of an assigned job's result
// (an evaluation record, the job's row, an event and the operator's profile).
#include <cstdint>
#include <string>
#include <string_view>

#include "frobbit/compile_loop.hpp"

namespace frobbits {

bool compileSucceeded(const frobbit::FrobbitReport& report);
std::int64_t compileRepairCount(const frobbit::FrobbitReport& report);
// The rendered report: the four heading lines, then the loop's own transcript.
std::string compileTranscript(const frobbit::FrobbitReport& report);
// A telemetry line of the planning service (provider calls, swarm figures, verdicts).
bool isGearboxLine(std::string_view line);
// The telemetry lines of a transcript, unchanged, each followed by a line feed.
std::string compileGearbox(std::string_view transcript);
// "completed" for a run that succeeded; otherwise "pending" when a rate-limit or capacity word
// occurs (any letter case), "blocked" when a blocking word occurs (exact case), else "returned".
std::string compileOutcomeStatus(const frobbit::FrobbitReport& report, std::string_view transcript);
// Lands the run for the job: "<label>: <status>", "job-id: <id>", the transcript and the
// landing text of the evaluation record, each followed by a line feed.
std::string landCompileResult(const std::string& operatorName, const std::string& jobId, const std::string& label,
                              const frobbit::FrobbitReport& report);

}  // namespace frobbits
