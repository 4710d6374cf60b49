/*
 * Appends firm academy runs to a tab-separated ledger and reads them back for display.
 * recordFirmAcademyAttempt stamps and renders a row; readFirmAcademyAttempts passes the file's
 * lines through mapMaybeAttempt and parseFirmAttempt, and firmAcademyLedgerRoute prints what comes
 * out. The field order in renderFirmAttempt, parseFirmAttempt and firmAttemptHeader must stay the
 * same.
 */
#include "frobbits/academy/firm_ledger.hpp"

#include "corvane/core/files.hpp"
#include "corvane/core/text.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::academy {

namespace codec = workflow::store;

std::string renderFirmAttempt(const FirmAcademyAttempt& a) {
  return codec::joinTabs({a.firmAttemptFirm, a.firmAttemptCurriculum, a.firmAttemptWorkflow, a.firmAttemptStatus,
                          a.firmAttemptEvidence, a.firmAttemptStamp});
}

std::optional<FirmAcademyAttempt> parseFirmAttempt(std::string_view line) {
  // The header also has six fields, so the count below would let it through as an attempt.
  if (line.empty() || line.starts_with("firm-id\t")) return std::nullopt;
  auto f = codec::splitTabs(line);
  if (f.size() != 6) return std::nullopt;
  return FirmAcademyAttempt{std::move(f[0]), std::move(f[1]), std::move(f[2]),
                            std::move(f[3]), std::move(f[4]), std::move(f[5])};
}

// Lines that do not parse are dropped without an error.
std::vector<FirmAcademyAttempt> mapMaybeAttempt(const std::vector<std::string_view>& lines) {
  std::vector<FirmAcademyAttempt> rows;
  for (const auto line : lines)
    if (auto row = parseFirmAttempt(line)) rows.push_back(std::move(*row));
  return rows;
}

// Rows are not checked for duplicates: running the same firm and curriculum twice leaves two rows.
// The attempt is taken by value, so stamping it does not touch the caller's copy.
corvane::Result<void> recordFirmAcademyAttempt(FirmAcademyAttempt attempt) {
  attempt.firmAttemptStamp = codec::currentWorkflowStamp();
  return codec::appendLedger(firmAttemptFile, firmAttemptHeader, renderFirmAttempt(attempt),
                             corvane::files::HeaderRule::OnCreate);
}

corvane::Result<std::vector<FirmAcademyAttempt>> readFirmAcademyAttempts() {
  auto text = codec::readLedger(firmAttemptFile, firmAttemptHeader);
  if (!text) return corvane::fail(text.error());
  return mapMaybeAttempt(corvane::lineFeedLines(text.value()));
}

std::string renderFirmAttemptDisplay(const FirmAcademyAttempt& a) {
  return "  " + a.firmAttemptFirm + " curriculum=" + a.firmAttemptCurriculum + " workflow=" + a.firmAttemptWorkflow +
         " status=" + a.firmAttemptStatus + " evidence=" + a.firmAttemptEvidence + " at=" + a.firmAttemptStamp;
}

std::string firmAcademyLedgerRoute() {
  const auto rows = readFirmAcademyAttempts();
  // A read failure is returned as report text, while an empty ledger gives just the title line.
  if (!rows) return "firm-academy-ledger: unavailable\nerror: " + rows.error();
  std::string out = "firm-academy-ledger:\n";
  for (const auto& row : rows.value()) out += renderFirmAttemptDisplay(row) + "\n";
  return out;
}

}  // namespace frobbits::academy
