#pragma once
// Frobbits.Academy.Ledger: "academy-attempts.tsv", the append-only history of the proposal
// exams: one row per exam run that passed its rank and prerequisite checks. A passed row is
// evidence only; nothing here changes an agent's rank.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"

namespace frobbits::academy {

struct AcademyAttempt {
  std::string academyOperator;
  std::string academyExam;
  std::string academyLevel;
  std::string academyStatus;  // "passed" or "failed"
  std::int64_t academyScore = 0;
  std::string academyEvidence;
  std::string academyHash;
  std::string academyStamp;
  bool operator==(const AcademyAttempt&) const = default;
};
CORVANE_RECORD(AcademyAttempt, academyOperator, academyExam, academyLevel, academyStatus, academyScore,
               academyEvidence, academyHash, academyStamp)

inline constexpr std::string_view academyAttemptsFile = "academy-attempts.tsv";

// The header line, with its line feed.
std::string academyHeader();
// The ledger's full path under the evaluation root, or the root's message. Creates nothing.
corvane::Result<std::string> academyAttemptsPath();
// The row's eight fields joined by TAB, with its line feed.
std::string renderAttempt(const AcademyAttempt& attempt);
// The row a line holds: eight fields, a first field other than "operator", a score that reads
// as one decimal integer; none otherwise.
std::optional<AcademyAttempt> parseAttempt(std::string_view line);
// Appends one row stamped with the current time; the first append makes the root, the file and
// its header.
corvane::Result<void> recordAcademyAttempt(std::string_view operatorName, std::string_view exam, std::string_view level,
                                           std::string_view status, std::int64_t score, std::string_view evidence,
                                           std::string_view hash);
// Every readable row in file order; a missing file gives none and is not created.
corvane::Result<std::vector<AcademyAttempt>> readAcademyAttempts();
// Whether some row of the operator and the exam is "passed" (exact, case-sensitive texts).
bool academyHasPassed(std::string_view operatorName, std::string_view exam, const std::vector<AcademyAttempt>& rows);
// "  <operator> exam=.. level=.. status=.. score=.. evidence=.."; hash and stamp not shown.
std::string renderDisplay(const AcademyAttempt& attempt);
// The report of `academy-ledger`; prepares nothing and creates nothing.
std::string academyLedgerRoute();

}  // namespace frobbits::academy
