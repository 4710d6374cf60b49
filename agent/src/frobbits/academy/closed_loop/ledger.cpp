/*
 * Holds the closed-loop exam history as tab-joined lines. Rows go out through the shared append
 * and come back through the shared row reader with the parser below; the pass check and the ledger
 * report work on the rows read. The header row, the renderer, the append and the parser agree on
 * the fields by position alone, so a change to the order or number of fields has to be made in all
 * four.
 */
#include "frobbits/academy/closed_loop/ledger.hpp"

#include "corvane/core/files.hpp"
#include "corvane/core/intlex.hpp"
#include "corvane/core/text.hpp"
#include "frobbits/academy/attempt_file.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::academy {

using corvane::fail;
using corvane::Result;

namespace {

// Nine fields from recordClosedLoopAttempt and the stamp added by the append.
constexpr std::size_t kClosedLoopFields = 10;

std::optional<std::int64_t> readCount(std::string_view field) {
  return corvane::intlex::readInteger(field, corvane::intlex::IntMode::ClosedLoopCount);
}

}  // namespace

Result<std::string> closedLoopAttemptsPath() { return workflow::store::workflowStorePath(closedLoopAttemptsFile); }

std::string closedLoopHeaderRow() { return "operator\texam\tstatus\tdrill\trepairs\tattempts\theader\tevidence\thash\tstamp\n"; }

std::string renderClosedLoopAttempt(const ClosedLoopAttempt& a) {
  // Writes the stamp the row already holds, unlike recordClosedLoopAttempt, which leaves the stamp
  // to the append.
  return a.closedLoopOperator + "\t" + a.closedLoopExam + "\t" + a.closedLoopStatus + "\t" + a.closedLoopDrill + "\t" +
         std::to_string(a.closedLoopRepairs) + "\t" + std::to_string(a.closedLoopAttempts) + "\t" + a.closedLoopHeader +
         "\t" + a.closedLoopEvidence + "\t" + a.closedLoopHash + "\t" + a.closedLoopStamp + "\n";
}

Result<void> recordClosedLoopAttempt(const ClosedLoopAttempt& a) {
  return appendAcademyAttemptRow(closedLoopAttemptsFile, closedLoopHeaderRow(),
                                 {a.closedLoopOperator, a.closedLoopExam, a.closedLoopStatus, a.closedLoopDrill,
                                  std::to_string(a.closedLoopRepairs), std::to_string(a.closedLoopAttempts),
                                  a.closedLoopHeader, a.closedLoopEvidence, a.closedLoopHash});
}

std::vector<std::string_view> splitClosedLoopTabs(std::string_view line) {
  // The pieces are views into the line, so they must not outlive its text. "a", TAB, TAB, "b"
  // gives "a", "" and "b".
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const auto tab = line.find('\t', start);
    if (tab == std::string_view::npos) break;
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  // After a TAB at the very end, start equals the line's length; substr allows that and gives the
  // empty last field.
  fields.push_back(line.substr(start));
  return fields;
}

std::optional<ClosedLoopAttempt> parseClosedLoopAttempt(std::string_view line) {
  const auto f = splitClosedLoopTabs(line);
  // The header has ten fields as well, so the count alone would let it through; its first word
  // gives it away. The count check also makes the fixed indexes below valid.
  if (f.size() != kClosedLoopFields || f[0] == "operator") return std::nullopt;
  const auto repairs = readCount(f[4]);
  if (!repairs) return std::nullopt;
  const auto attempts = readCount(f[5]);
  if (!attempts) return std::nullopt;
  // The views are copied into strings here because the text they point into is gone once the
  // reader returns.
  return ClosedLoopAttempt{std::string(f[0]), std::string(f[1]), std::string(f[2]), std::string(f[3]),
                           *repairs,          *attempts,         std::string(f[6]), std::string(f[7]),
                           std::string(f[8]), std::string(f[9])};
}

Result<std::vector<ClosedLoopAttempt>> readClosedLoopAttempts() {
  return readAcademyAttemptRows<ClosedLoopAttempt>(closedLoopAttemptsFile, parseClosedLoopAttempt);
}

bool closedLoopHasPassed(std::string_view operatorName, std::string_view exam,
                         const std::vector<ClosedLoopAttempt>& attempts) {
  // One passed row is enough wherever it stands, so a later failed attempt does not take a pass
  // back.
  for (const auto& a : attempts)
    if (a.closedLoopOperator == operatorName && a.closedLoopExam == exam && a.closedLoopStatus == "passed")
      return true;
  return false;
}

std::string renderClosedLoopDisplay(const ClosedLoopAttempt& a) {
  return "  " + a.closedLoopOperator + " exam=" + a.closedLoopExam + " drill=" + a.closedLoopDrill +
         " status=" + a.closedLoopStatus + " repairs=" + std::to_string(a.closedLoopRepairs) +
         " attempts=" + std::to_string(a.closedLoopAttempts) + " header=" + a.closedLoopHeader +
         " evidence=" + a.closedLoopEvidence;
}

std::string closedLoopLedgerRoute() {
  const auto attempts = readClosedLoopAttempts();
  if (!attempts) return "academy closed-loop ledger unavailable\nerror: " + attempts.error();
  // A missing or empty ledger gives this heading alone.
  std::string report = "academy closed-loop ledger:\n";
  for (const auto& a : attempts.value()) report += renderClosedLoopDisplay(a) + "\n";
  return report;
}

}  // namespace frobbits::academy
