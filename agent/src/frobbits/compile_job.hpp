#pragma once
// Frobbits.CompileJob: what becomes of a finished closed compile-repair run that worked an
// assigned workboard job. Its report turns into the transcript, the gearbox telemetry, one of
// four workboard status words, an evaluation record with its evidence files, the job's
// workboard row and event, and the outcome on the operator's profile.
#include <cstdint>
#include <string>
#include <string_view>

#include "frobbit/compile_loop.hpp"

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

}  // namespace frobbits
