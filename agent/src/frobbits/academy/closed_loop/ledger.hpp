#pragma once
// Frobbits.Academy.ClosedLoop.Ledger: "academy-closed-loop-attempts.tsv", the append-only history
// of the closed-loop exams: one row for every drill an exam ran for an agent, and how it ended.
// Rows hold their texts exactly as written (no field of the one writer holds a TAB or a line
// end); the two counts are plain decimals.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"

namespace frobbits::academy {

struct ClosedLoopAttempt {
  std::string closedLoopOperator;
  std::string closedLoopExam;
  std::string closedLoopStatus;  // "passed" or "failed"
  std::string closedLoopDrill;
  std::int64_t closedLoopRepairs = 0;
  std::int64_t closedLoopAttempts = 0;
  std::string closedLoopHeader;
  std::string closedLoopEvidence;  // the transcript, relative to the evidence folder
  std::string closedLoopHash;
  std::string closedLoopStamp;
  bool operator==(const ClosedLoopAttempt&) const = default;
};
CORVANE_RECORD(ClosedLoopAttempt, closedLoopOperator, closedLoopExam, closedLoopStatus, closedLoopDrill,
               closedLoopRepairs, closedLoopAttempts, closedLoopHeader, closedLoopEvidence, closedLoopHash,
               closedLoopStamp)

inline constexpr std::string_view closedLoopAttemptsFile = "academy-closed-loop-attempts.tsv";

// The ledger's full path under the evaluation root, or the root's message. Creates nothing.
corvane::Result<std::string> closedLoopAttemptsPath();
// The header line, with its line feed.
std::string closedLoopHeaderRow();

// The row as it is held, ten fields joined by TAB, with its line feed.
std::string renderClosedLoopAttempt(const ClosedLoopAttempt& attempt);
// Appends the row stamped with the current time (its own stamp is not written); the first
// append creates the root, the file and its header.
corvane::Result<void> recordClosedLoopAttempt(const ClosedLoopAttempt& attempt);

// The line cut at every TAB, empty pieces kept (the empty line is one empty field).
std::vector<std::string_view> splitClosedLoopTabs(std::string_view line);
// The row a line holds: ten fields, a first field other than "operator" (the header), and
// repairs and attempts that each read as one decimal integer; none otherwise.
std::optional<ClosedLoopAttempt> parseClosedLoopAttempt(std::string_view line);
// Every readable row in file order; a missing file gives none and is not created. Lines that
// are no row are skipped.
corvane::Result<std::vector<ClosedLoopAttempt>> readClosedLoopAttempts();
// Whether some row of the operator and the exam is "passed" (exact, case-sensitive texts).
bool closedLoopHasPassed(std::string_view operatorName, std::string_view exam,
                         const std::vector<ClosedLoopAttempt>& attempts);

// "  <operator> exam=.. drill=.. status=.. repairs=.. attempts=.. header=.. evidence=..".
std::string renderClosedLoopDisplay(const ClosedLoopAttempt& attempt);
// The report of `academy-closed-loop-ledger`.
std::string closedLoopLedgerRoute();

}  // namespace frobbits::academy
