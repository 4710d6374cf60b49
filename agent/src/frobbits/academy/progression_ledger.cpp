/*
 * Stores progression trials as TAB-separated rows and reads them back in two layouts. Rendering
 * and appending share one list of fields, so both keep the same column order; they differ in the
 * stamp, which rendering takes from the attempt. Reading runs each line through
 * parseProgressionAttempt, which maps the older, narrower layout onto the same record, so later
 * code need not know which layout a row had.
 */
#include "frobbits/academy/progression_ledger.hpp"

#include "corvane/core/intlex.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/academy/attempt_file.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::academy {

corvane::Result<std::string> progressionAttemptsPath() { return frobbit::frobbitsRootEntry(progressionAttemptsFile); }

std::string progressionHeader() {
  return "agent\tsuite\tstatus\tcompile\tlanded\tintelligence\ttaskflow\toverall\tevidence\thash\tpolicy-hash\tstamp\n";
}

std::vector<std::string> splitProgressionTabs(std::string_view line) { return workflow::store::splitOn('\t', line); }

namespace {

std::vector<std::string> fieldsBeforeStamp(const ProgressionAttempt& a) {
  // The order must follow progressionHeader and the indexes in parseProgressionAttempt. The stamp
  // is left out because the append adds its own.
  return {a.progressionOperator,
          a.progressionSuite,
          a.progressionStatus,
          std::to_string(a.progressionCompileScore),
          std::to_string(a.progressionLandedScore),
          std::to_string(a.progressionIntelligenceScore),
          std::to_string(a.progressionTaskflowScore),
          std::to_string(a.progressionOverallScore),
          a.progressionEvidence,
          a.progressionHash,
          a.progressionPolicyHash};
}

}  // namespace

std::string renderProgressionAttempt(const ProgressionAttempt& a) {
  auto fields = fieldsBeforeStamp(a);
  fields.push_back(a.progressionStamp);
  return workflow::store::joinOn('\t', fields) + "\n";
}

corvane::Result<void> recordProgressionAttempt(const ProgressionAttempt& a) {
  return appendAcademyAttemptRow(progressionAttemptsFile, progressionHeader(), fieldsBeforeStamp(a));
}

corvane::Result<std::vector<ProgressionAttempt>> readProgressionAttempts() {
  return readAcademyAttemptRows<ProgressionAttempt>(progressionAttemptsFile, parseProgressionAttempt);
}

std::optional<ProgressionAttempt> parseProgressionAttempt(std::string_view line) {
  auto f = splitProgressionTabs(line);
  // The width test comes first, so the indexes below stay in range for both layouts.
  if ((f.size() != 12 && f.size() != 11) || f[0] == "agent") return std::nullopt;
  // The older layout has no landed column: every later piece sits one place earlier.
  const bool legacy = f.size() == 11;
  // With twelve pieces intelligence is f[5] and the stamp f[11]; with eleven they are f[4] and
  // f[10]. The first four pieces, up to compile, sit in the same place in both.
  const std::size_t shift = legacy ? 1 : 0;
  const auto compile = readProgressionInt(f[3]);
  const auto landed = legacy ? std::optional<std::int64_t>(0) : readProgressionInt(f[4]);
  const auto intelligence = readProgressionInt(f[5 - shift]);
  const auto taskflow = readProgressionInt(f[6 - shift]);
  const auto overall = readProgressionInt(f[7 - shift]);
  // One unreadable score discards the whole row, and this test is what allows the dereferences
  // below.
  if (!compile || !landed || !intelligence || !taskflow || !overall) return std::nullopt;
  return ProgressionAttempt{std::move(f[0]),          std::move(f[1]),          std::move(f[2]),
                            *compile,                 *landed,                  *intelligence,
                            *taskflow,                *overall,                 std::move(f[8 - shift]),
                            std::move(f[9 - shift]),  std::move(f[10 - shift]), std::move(f[11 - shift])};
}

std::optional<std::int64_t> readProgressionInt(std::string_view field) {
  return corvane::intlex::readInteger(field, corvane::intlex::IntMode::LedgerInteger);
}

bool progressionHasPassed(std::string_view agent, std::string_view suite,
                          const std::vector<ProgressionAttempt>& attempts) {
  // One passed row is enough, wherever it stands; a later failure does not cancel it.
  for (const auto& a : attempts)
    if (a.progressionOperator == agent && a.progressionSuite == suite && a.progressionStatus == "passed") return true;
  return false;
}

}  // namespace frobbits::academy
