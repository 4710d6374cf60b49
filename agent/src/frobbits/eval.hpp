#pragma once
// Frobbits.Eval: the evaluation record every live run of the agent leaves behind: a block
// appended to the ledger of its kind under the evaluation root, and two evidence files with
// the run's transcript and its gearbox telemetry. The landing answers with a text that begins
// "landed: ok", "landed: partial" or "landed: no", which commands embed in their reports.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits {

using EvalFields = std::vector<std::pair<std::string, std::string>>;

// "FROBBITS_DRILL_RECORD" and the other four tags.
std::string evalRecordEnvelope(EvalRecordKind kind);
// The leaderboard ledger, the operator assessments log, or "evaluations.log"; creates nothing.
corvane::Result<std::string> evalLedgerPathForKind(EvalRecordKind kind);
// Writes "<id>-transcript.txt" and "<id>-gearbox.log" whole in "evidence" and gives the
// evidence reference (the transcript file's name). A record id that holds "/" or NUL would
// name a file outside "evidence" and is refused: "invalid record id: <id>".
corvane::Result<std::string> writeEvidenceSidecars(std::string_view recordId, std::string_view transcript,
                                                   std::string_view gearbox);
// Prepares the environment, writes the evidence, appends the block and, for a named job,
// closes its workboard row. Always a text; a refusal is "landed: no", a line feed and
// "land-error: <message>", with no line feed at the end.
std::string landEvalRecord(EvalRecordKind kind, std::string_view recordId, std::string_view transcriptHashText,
                           std::string_view transcript, std::string_view gearbox, const EvalFields& fields,
                           const std::optional<std::string>& workboardJob);
// The decimal sum of the text's code points, "-", and the number of code points.
std::string transcriptHash(std::string_view text);

}  // namespace frobbits
