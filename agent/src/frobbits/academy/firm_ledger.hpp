#pragma once
// Frobbits.Academy.FirmLedger: the history of firm academy runs, "firm-academy-attempts.tsv"
// under the evaluation root, one append-only row per run that got as far as working its
// workflow. Rows go through the workflow ledger codec; every field is stored as given (TAB, CR
// and LF cleaned to blanks) and nothing is checked.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"

namespace frobbits::academy {

struct FirmAcademyAttempt {
  std::string firmAttemptFirm;
  std::string firmAttemptCurriculum;
  std::string firmAttemptWorkflow;
  std::string firmAttemptStatus;
  std::string firmAttemptEvidence;
  std::string firmAttemptStamp;
};
CORVANE_RECORD(FirmAcademyAttempt, firmAttemptFirm, firmAttemptCurriculum, firmAttemptWorkflow, firmAttemptStatus,
               firmAttemptEvidence, firmAttemptStamp)

// The file name and its header line (the workflow store set-up writes the same header).
inline constexpr std::string_view firmAttemptFile = "firm-academy-attempts.tsv";
inline constexpr std::string_view firmAttemptHeader =
    "firm-id\tcurriculum-id\tworkflow-id\tstatus\tevidence-ref\tstamp";

// The six fields, the record's own stamp included, as one row without a line end.
std::string renderFirmAttempt(const FirmAcademyAttempt& attempt);
// A line of exactly six TAB-separated fields, unless it is empty or begins "firm-id<TAB>".
std::optional<FirmAcademyAttempt> parseFirmAttempt(std::string_view line);
// The rows among the lines, in order.
std::vector<FirmAcademyAttempt> mapMaybeAttempt(const std::vector<std::string_view>& lines);

// Appends the attempt stamped now (the stamp taken before anything else; the given one is never
// stored). An existing file, empty or not, is appended to as it stands.
corvane::Result<void> recordFirmAcademyAttempt(FirmAcademyAttempt attempt);
// Every row in file order (a missing ledger is created holding its header).
corvane::Result<std::vector<FirmAcademyAttempt>> readFirmAcademyAttempts();

// "  <firm> curriculum=<c> workflow=<w> status=<s> evidence=<e> at=<stamp>", no line end.
std::string renderFirmAttemptDisplay(const FirmAcademyAttempt& attempt);
// The report of `firm-academy-ledger`.
std::string firmAcademyLedgerRoute();

}  // namespace frobbits::academy
