#pragma once
// Frobbits.Academy.RingLedger: the ring study's evidence on disk. Every live repetition of a
// ring study leaves one row of "ring-studies.tsv" under the evaluation root; the policy a study
// ran under is kept once, as a snapshot file in "ring-policies", named after its policy hash.
//
// The ledger line has no quoting: fields are joined by TAB as they are, so the writer turns a
// TAB, CR or LF inside a text field into a blank before appending (a typed target could
// otherwise forge a second row). Appends go through the libs/core locked append (a torn last
// line never swallows the new row) and the header migration through the locked update (a
// migration that fails part-way leaves the old file whole).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"

namespace frobbits::academy {

// One observation of a ring study, in column order.
struct RingStudyRow {
  std::string ringRowStudy;
  std::string ringRowAgent;
  std::string ringRowTarget;
  std::string ringRowPolicy;
  std::int64_t ringRowDepth = 0;
  std::int64_t ringRowIterationMax = 0;
  std::int64_t ringRowRepetition = 0;
  std::int64_t ringRowProviderCalls = 0;
  std::int64_t ringRowAssessorCalls = 0;
  std::int64_t ringRowScore = 0;
  bool ringRowPassed = false;
  std::string ringRowMode;
  std::string ringRowEvidenceHash;
  std::string ringRowStamp;  // set by the ledger when the row is appended
  bool operator==(const RingStudyRow&) const = default;
};
CORVANE_RECORD(RingStudyRow, ringRowStudy, ringRowAgent, ringRowTarget, ringRowPolicy, ringRowDepth,
               ringRowIterationMax, ringRowRepetition, ringRowProviderCalls, ringRowAssessorCalls, ringRowScore,
               ringRowPassed, ringRowMode, ringRowEvidenceHash, ringRowStamp)

inline const std::string& ringRowAssessmentMode(const RingStudyRow& row) { return row.ringRowMode; }

inline constexpr std::string_view ringStudyFile = "ring-studies.tsv";
inline constexpr std::string_view ringStudyHeader =
    "study\tagent\ttarget\tpolicy-hash\tdepth\titeration-max\trepetition\tprovider-calls\tassessor-calls\tscore\t"
    "passed\tassessment-mode\tevidence-hash\tstamp\n";

// --- one line ---

// The fourteen fields joined by TAB, verbatim, and one line feed.
std::string renderRingStudyRow(const RingStudyRow& row);
// A data line (without its line feed): fourteen fields, or thirteen of the layout before the
// assessment-mode column; none for the header, a study id "study" or a malformed line.
std::optional<RingStudyRow> parseRingStudyRow(std::string_view line);
// The line cut at every TAB: n TABs give n + 1 fields.
std::vector<std::string> splitTabs(std::string_view line);
// The record of fourteen texts in column order; none when an integer or the passed flag does
// not read ("True" and "False" only).
std::optional<RingStudyRow> parseFields(const std::vector<std::string>& fields);
// White space, an optional minus sign directly before the digits, decimal digits and nothing
// after them; beyond 64 bits nothing.
std::optional<std::int64_t> readInt(std::string_view text);
// The mode of a row of the older layout, from its target and its raw assessor-calls text
// (the test for no assessor calls is on the text "0", not on the number).
std::string legacyMode(std::string_view target, std::string_view assessorCallsText);

// --- the ledger file ---

// The evaluation root joined with "ring-studies.tsv", or the root's message. Creates nothing.
corvane::Result<std::string> ringStudyLedgerPath();
// Every row of the ledger in file order; no ledger gives no rows and creates nothing. A file
// that cannot be read throws.
corvane::Result<std::vector<RingStudyRow>> readRingStudyRows();
// Appends the row, stamped now in place of the caller's stamp, creating the ledger with its
// header or migrating an older header first; retried on I/O failure (20 attempts), then
// "ring study ledger write failed: " and the last error.
corvane::Result<void> recordRingStudyRow(const RingStudyRow& row);
// Rewrites the first line of a non-empty ledger to the current header when it differs; a
// first line that is itself a data row keeps its place below the new header.
corvane::Result<void> migrateRingStudyHeader(const std::string& path);

// How a failed ledger write waits before its next attempt. Tests replace it; the previous
// sleeper is returned.
using LedgerRetrySleeper = std::function<void(std::chrono::milliseconds)>;
LedgerRetrySleeper setLedgerRetrySleeper(LedgerRetrySleeper sleeper);
// Runs `action` until it succeeds, at most `attempts` times (at least once), pausing 100 ms
// after every failure but the last; the last failure is returned. Exceptions are not caught.
corvane::Result<void> retryLedgerWrite(std::int64_t attempts, const std::function<corvane::Result<void>()>& action);

// --- policy snapshots ---

inline constexpr std::string_view ringPolicyTag = "FROBBITS_RING_POLICY_V1";

// The evaluation root joined with "ring-policies", or the root's message. Creates nothing.
corvane::Result<std::string> ringPolicyDirectoryPath();
// The file name of a hash's snapshot: every byte outside A-Z, a-z, 0-9, ".", "_" and "-"
// written as "%" and two upper-case hexadecimal digits, then ".txt". A study hash holds "/",
// ":" and blanks, which cannot stand in one file name as they are. An encoded name above 230
// bytes keeps its first 180 and ends in "~" and the content digest of the hash.
std::string policySnapshotFileName(std::string_view policyHash);
// The hash a snapshot file name stands for: the name less ".txt", decoded; a name that does not
// decode stands for itself (less ".txt"). None for a name not ending in ".txt". A shortened
// name (holding "~") does not decode: its hash is the snapshot's own "policy-hash: " line.
std::optional<std::string> policyHashFromFileName(std::string_view fileName);
// The four-part snapshot text: tag, "policy-hash: ", "agent: ", the policy text, each ended by
// a line feed.
std::string ringPolicySnapshotText(std::string_view policyHash, std::string_view agentName,
                                   std::string_view policyText);
// The path of the hash's snapshot: written now (whole or not at all) or already there with the
// same text; "policy hash collision: " and the hash when another text is stored under it.
corvane::Result<std::string> recordRingPolicy(std::string_view policyHash, std::string_view agentName,
                                              std::string_view policyText);

}  // namespace frobbits::academy
