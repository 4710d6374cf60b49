#pragma once
// Frobbits.Eval: the evaluation record every live run leaves behind. A record is one block
// appended to the ledger of its kind under the evaluation root, plus two evidence files in
// "evidence" named after the record id: the run's whole transcript and its gearbox telemetry.
// The landing answers with a text that begins "landed: ok", "landed: partial" or "landed: no";
// the commands that land records embed that text in their own reports.
//
// Nothing is cached: every call finds "frobbit.config" and the evaluation root anew.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits {

// The facts of a record, one "key: value" line each, in this order.
using EvalFields = std::vector<std::pair<std::string, std::string>>;

// The record tag of a kind, such as "FROBBITS_DRILL_RECORD".
std::string evalRecordEnvelope(EvalRecordKind kind);
// The ledger that receives the kind's records: the leaderboard ledger, the operator assessment
// log or "evaluations.log" under the evaluation root. Creates nothing.
corvane::Result<std::string> evalLedgerPathForKind(EvalRecordKind kind);

// A record id names the evidence files, so it must stay a plain file-name stem: one holding
// "/" or NUL is refused with "invalid record id: " and the id.
corvane::Result<void> checkRecordId(std::string_view recordId);

// Writes "<id>-transcript.txt" and then "<id>-gearbox.log" whole into the evidence folder
// (made when missing), replacing earlier files of the same id; gives the evidence reference
// "<id>-transcript.txt".
corvane::Result<std::string> writeEvidenceSidecars(const std::string& recordId, std::string_view transcript,
                                                   std::string_view gearbox);

// The id to land a record under: `baseId`, unless the evidence folder already holds
// "<baseId>-transcript.txt" with another text (two transcripts can share a hash); then
// "<baseId>-2", "-3", ... up to the first free or identical one. A free id is claimed by
// creating its transcript file without replacing anything, so two runs at once never share
// one. Prepares the evaluation root; fails with the configuration or file error.
corvane::Result<std::string> freeRecordId(const std::string& baseId, std::string_view transcript);
// The landing text of a record that could not be landed: "landed: no", "land-error: " and the
// message, with no final line feed.
std::string landingRefused(std::string_view message);

// Lands one record: prepares the evaluation root, writes the evidence files, appends the
// block, and closes the named workboard job's row. Always answers with a report text.
std::string landEvalRecord(EvalRecordKind kind, const std::string& recordId, const std::string& transcriptHash,
                           std::string_view transcript, std::string_view gearbox, const EvalFields& fields,
                           const std::optional<std::string>& workboardJob);

// The sum of the text's code points, "-", and the number of code points ("abc" gives "294-3").
std::string transcriptHash(std::string_view text);

}  // namespace frobbits
