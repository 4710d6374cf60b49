/*
 * Lands evaluation records: a text block in the ledger chosen by the record's kind, backed by
 * evidence files named after the record id. Landing runs in a fixed order, from checking the id
 * through resolving the ledger and writing the evidence to appending the block and, last, closing
 * a workboard job. Each step before the append can still turn the answer into "landed: no"; after
 * it the record stands, and a failed close only makes the landing partial. A caller can first
 * derive an id from the transcript's hash and have it made unique against the evidence folder.
 */
#include "frobbits/eval.hpp"

#include <cstdint>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/textform.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/assessments/io.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits {

using corvane::fail;
using corvane::Result;

namespace {

// Both members point at string literals, so a row can be copied and returned freely.
struct KindRow {
  const char* tag;
  const char* view;
};

// Ties each kind to its block tag and to the closing line of its report. A value outside the
// listed kinds gives two empty strings, never null pointers, so callers can build strings from
// them.
KindRow kindRow(EvalRecordKind kind) {
  switch (kind) {
    case EvalRecordKind::EvalLeaderboard: return {"FROBBITS_LEADERBOARD_RECORD", "view: frobbits leaderboard"};
    case EvalRecordKind::EvalCompareSoft: return {"FROBBITS_COMPARE_SOFT_RECORD", "view: frobbits leaderboard"};
    case EvalRecordKind::EvalDispatch: return {"FROBBITS_DISPATCH_RECORD", "view: frobbits workboard"};
    case EvalRecordKind::EvalDrill: return {"FROBBITS_DRILL_RECORD", "view: frobbits returns"};
    case EvalRecordKind::EvalAssessment: return {"FROBBITS_ASSESSMENT_RECORD", "view: frobbits assessments"};
  }
  return {"", ""};
}

std::string noReport(std::string_view message) { return "landed: no\nland-error: " + std::string(message); }

// Builds the whole block as one string so that it can go to the ledger in a single locked append,
// with no other writer's lines in between. The closing "---" and blank line separate it from the
// next block.
std::string recordBlock(EvalRecordKind kind, const std::string& recordId, const std::string& hash,
                        const std::string& evidenceRef, const EvalFields& fields, const std::string& ledger) {
  std::string block = "--- " + evalRecordEnvelope(kind) + " ---\n";
  block += "record-id: " + recordId + "\n";
  block += "record-kind: " + corvane::textform::show(kind) + "\n";
  block += "transcript-hash: " + hash + "\n";
  block += "evidence-ref: " + evidenceRef + "\n";
  // One field is one line: a key or value holding a line end (a target domain typed by a user,
  // say) must not open a block of its own that the assessment reader would score.
  for (const auto& [key, value] : fields)
    block += workflow::store::workflowField(key) + ": " + workflow::store::workflowField(value) + "\n";
  block += "ledger: " + ledger + "\n";
  block += "---\n\n";
  return block;
}

// The lines every landed report opens with.
std::string reportHead(std::string_view outcome, const std::string& ledger, const std::string& hash,
                       const std::string& evidenceRef) {
  return std::string(outcome) + "\nledger: " + ledger + "\ntranscript-hash: " + hash + "\nevidence-ref: " +
         evidenceRef + "\n";
}

// Gives the value of the first "winner" field. Without one the result is empty, and the
// leaderboard report shows a bare "winner: " line.
std::string firstWinner(const EvalFields& fields) {
  for (const auto& [key, value] : fields)
    if (key == "winner") return value;
  return "";
}

}  // namespace

std::string evalRecordEnvelope(EvalRecordKind kind) { return kindRow(kind).tag; }

Result<std::string> evalLedgerPathForKind(EvalRecordKind kind) {
  switch (kind) {
    case EvalRecordKind::EvalLeaderboard: return frobbit::frobbitsEvaluationLedgerPath();
    case EvalRecordKind::EvalAssessment: return assessments::operatorAssessmentsLogPath();
    // The remaining kinds share the general log. Soft comparisons land here too, although their
    // report points to the leaderboard view.
    default: return frobbit::frobbitsEvaluationsLogPath();
  }
}

// A slash would let the joined path leave the evidence folder, and a NUL would end the file name
// early in system calls that take C strings.
Result<void> checkRecordId(std::string_view recordId) {
  if (recordId.find('/') != std::string_view::npos || recordId.find('\0') != std::string_view::npos)
    return fail("invalid record id: " + std::string(recordId));
  return corvane::success();
}

Result<std::string> writeEvidenceSidecars(const std::string& recordId, std::string_view transcript,
                                          std::string_view gearbox) {
  if (auto ok = checkRecordId(recordId); !ok) return fail(ok.error());
  auto dir = frobbit::frobbitsEvidenceDirPath();
  if (!dir) return dir;
  if (auto made = corvane::files::ensureDirectory(dir.value()); !made) return fail(made.error());
  // The reference is a bare file name relative to the evidence folder, not a full path.
  const std::string evidenceRef = recordId + "-transcript.txt";
  if (auto w = corvane::files::writeFileAtomic(corvane::paths::join(dir.value(), evidenceRef), transcript); !w)
    return fail(w.error());
  // The transcript is already in place at this point, and a failure here does not remove it.
  if (auto w = corvane::files::writeFileAtomic(corvane::paths::join(dir.value(), recordId + "-gearbox.log"), gearbox);
      !w)
    return fail(w.error());
  return evidenceRef;
}

// Tries the base id first and then numbered ones. If "195-2-transcript.txt" exists with another
// text, the next try is "195-2-2". The loop has no upper limit and ends at a free name, an
// identical transcript or a file error.
Result<std::string> freeRecordId(const std::string& baseId, std::string_view transcript) {
  if (auto ok = checkRecordId(baseId); !ok) return fail(ok.error());
  if (auto env = frobbit::ensureFrobbitsEnvironmentDirs(); !env) return fail(env.error());
  auto dir = frobbit::frobbitsEvidenceDirPath();
  if (!dir) return dir;
  if (auto made = corvane::files::ensureDirectory(dir.value()); !made) return fail(made.error());
  for (std::int64_t n = 1;; ++n) {
    const std::string id = n == 1 ? baseId : baseId + "-" + std::to_string(n);
    const auto path = corvane::paths::join(dir.value(), id + "-transcript.txt");
    // Creating the file is itself the test for a free name. Checking first and creating afterwards
    // would leave a gap in which another run could take the same id.
    auto created = corvane::files::createFileAtomic(path, transcript);
    if (!created) return fail(created.error());
    if (created.value()) return id;
    auto existing = corvane::files::readFile(path);
    if (!existing) return fail(existing.error());
    // The same text under this id means the same evidence, so the id is reused and a repeated run
    // adds no numbered copy.
    if (existing.value() == transcript) return id;
  }
}

std::string landingRefused(std::string_view message) { return noReport(message); }

std::string landEvalRecord(EvalRecordKind kind, const std::string& recordId, const std::string& hash,
                           std::string_view transcript, std::string_view gearbox, const EvalFields& fields,
                           const std::optional<std::string>& workboardJob) {
  // Refused before anything is made: the id becomes a file name in the evidence folder.
  if (auto ok = checkRecordId(recordId); !ok) return noReport(ok.error());
  if (auto env = frobbit::ensureFrobbitsEnvironmentDirs(); !env) return noReport(env.error());
  // The ledger is resolved before the evidence is written, so a path error leaves no sidecar files
  // behind.
  const auto ledger = evalLedgerPathForKind(kind);
  if (!ledger) return noReport(ledger.error());
  // Evidence goes first so that a block in the ledger never refers to files that were not written.
  // If the append then fails, the evidence files remain without a block.
  const auto evidenceRef = writeEvidenceSidecars(recordId, transcript, gearbox);
  if (!evidenceRef) return noReport(evidenceRef.error());
  const auto block = recordBlock(kind, recordId, hash, evidenceRef.value(), fields, ledger.value());
  if (auto appended = corvane::files::lockedAppend(ledger.value(), block); !appended)
    return noReport(appended.error());

  // The job is closed only once the record is in the ledger, so a failed landing cannot mark it
  // done.
  if (workboardJob) {
    const std::string ref = evidenceRef.value();
    auto closed = workboard::updateWorkboardJob(*workboardJob, [&](WorkboardRow row) {
      row.rowStatus = "done";
      row.rowUpdated = recordId;
      row.rowOperator = "frobbits";
      row.rowEvidenceRef = ref;
      row.rowNotes = "seed-leaderboard-level-2-soft";
      return row;
    });
    // The block is not taken back when the close fails. The partial report still carries the
    // ledger, hash and evidence reference, but leaves out the winner and view lines.
    if (!closed)
      return reportHead("landed: partial", ledger.value(), hash, ref) + "workboard-close-error: " + closed.error() +
             "\n";
  }
  std::string report = reportHead("landed: ok", ledger.value(), hash, evidenceRef.value());
  if (kind == EvalRecordKind::EvalLeaderboard) report += "winner: " + firstWinner(fields) + "\n";
  return report + kindRow(kind).view + "\n";
}

// The sum ignores order, so different texts can share a hash: "ab" and "ba" both give "195-2" (97
// + 98, two code points). That is why freeRecordId compares whole transcripts and does not rely on
// the hash. Empty text gives "0-0".
std::string transcriptHash(std::string_view text) {
  // Unsigned arithmetic wraps where a signed sum would overflow; the result is read as signed.
  std::uint64_t sum = 0;
  std::int64_t count = 0;
  // The decoder moves `pos` past each code point, so the loop header only advances the count.
  for (std::size_t pos = 0; pos < text.size(); ++count) sum += corvane::utf8::next(text, pos);
  return std::to_string(static_cast<std::int64_t>(sum)) + "-" + std::to_string(count);
}

}  // namespace frobbits
