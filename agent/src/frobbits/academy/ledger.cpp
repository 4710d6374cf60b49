/*
 * Keeps the exam history as TAB-separated rows and answers questions from it. Writing goes through
 * the shared append helper, and reading hands parseAttempt to the shared row reader, so a line
 * that parseAttempt declines does not become an attempt. The pass check works on rows the caller
 * has already read, while the report reads the file itself.
 */
#include "frobbits/academy/ledger.hpp"

#include "corvane/core/files.hpp"
#include "corvane/core/intlex.hpp"
#include "corvane/core/text.hpp"
#include "frobbits/academy/attempt_file.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::academy {

using corvane::fail;
using corvane::Result;

namespace {

// Matches the columns of academyHeader and the fields renderAttempt writes; parseAttempt declines
// a line of another width, so all of them must change together.
constexpr std::size_t kAcademyFields = 8;

}  // namespace

std::string academyHeader() { return "operator\texam\tlevel\tstatus\tscore\tevidence\thash\tstamp\n"; }

Result<std::string> academyAttemptsPath() { return workflow::store::workflowStorePath(academyAttemptsFile); }

std::string renderAttempt(const AcademyAttempt& a) {
  // Fields are joined unescaped, so none may hold a TAB or a line feed: one extra TAB would give
  // nine pieces, which parseAttempt declines.
  return a.academyOperator + "\t" + a.academyExam + "\t" + a.academyLevel + "\t" + a.academyStatus + "\t" +
         std::to_string(a.academyScore) + "\t" + a.academyEvidence + "\t" + a.academyHash + "\t" + a.academyStamp +
         "\n";
}

std::optional<AcademyAttempt> parseAttempt(std::string_view line) {
  auto f = workflow::store::splitTabs(line);
  // The width is tested before any field is indexed. The header line also has eight fields, so
  // only its first word tells it from a row.
  if (f.size() != kAcademyFields || f[0] == "operator") return std::nullopt;
  // The score column follows the closed-loop ledger's count rule.
  const auto score = corvane::intlex::readInteger(f[4], corvane::intlex::IntMode::ClosedLoopCount);
  if (!score) return std::nullopt;
  return AcademyAttempt{std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]),
                        *score,          std::move(f[5]), std::move(f[6]), std::move(f[7])};
}

Result<void> recordAcademyAttempt(std::string_view operatorName, std::string_view exam, std::string_view level,
                                  std::string_view status, std::int64_t score, std::string_view evidence,
                                  std::string_view hash) {
  // Seven values go in, in header order; the append supplies the eighth column, the stamp.
  return appendAcademyAttemptRow(academyAttemptsFile, academyHeader(),
                                 {std::string(operatorName), std::string(exam), std::string(level), std::string(status),
                                  std::to_string(score), std::string(evidence), std::string(hash)});
}

Result<std::vector<AcademyAttempt>> readAcademyAttempts() {
  return readAcademyAttemptRows<AcademyAttempt>(academyAttemptsFile, parseAttempt);
}

bool academyHasPassed(std::string_view operatorName, std::string_view exam, const std::vector<AcademyAttempt>& rows) {
  // Order does not matter: a failed row after a passed one does not take the pass away.
  for (const auto& r : rows)
    if (r.academyOperator == operatorName && r.academyExam == exam && r.academyStatus == "passed") return true;
  return false;
}

std::string renderDisplay(const AcademyAttempt& a) {
  return "  " + a.academyOperator + " exam=" + a.academyExam + " level=" + a.academyLevel +
         " status=" + a.academyStatus + " score=" + std::to_string(a.academyScore) + " evidence=" + a.academyEvidence;
}

std::string academyLedgerRoute() {
  const auto rows = readAcademyAttempts();
  // A failed read replaces the whole report, whereas a ledger without rows still prints the two
  // heading lines.
  if (!rows) return "academy: ledger unavailable\nerror: " + rows.error();
  std::string report =
      "academy ledger:\n  passed attempts are evidence; rank changes require the complete exam sequence.\n";
  for (const auto& r : rows.value()) report += renderDisplay(r) + "\n";
  return report;
}

}  // namespace frobbits::academy
