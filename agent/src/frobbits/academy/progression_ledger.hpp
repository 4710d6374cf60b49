#pragma once
// Frobbits.Academy.ProgressionLedger: "progression-attempts.tsv", the append-only evidence of
// the multi-axis progression trials, one row per finished trial. Rows are never rewritten, so
// the latest attempt of an agent and suite is its last row in the file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"

namespace frobbits::academy {

struct ProgressionAttempt {
  std::string progressionOperator;
  std::string progressionSuite;
  std::string progressionStatus;  // "passed" or "failed"
  std::int64_t progressionCompileScore = 0;
  std::int64_t progressionLandedScore = 0;
  std::int64_t progressionIntelligenceScore = 0;
  std::int64_t progressionTaskflowScore = 0;
  std::int64_t progressionOverallScore = 0;
  std::string progressionEvidence;
  std::string progressionHash;
  std::string progressionPolicyHash;
  std::string progressionStamp;
  bool operator==(const ProgressionAttempt&) const = default;
};
CORVANE_RECORD(ProgressionAttempt, progressionOperator, progressionSuite, progressionStatus, progressionCompileScore,
               progressionLandedScore, progressionIntelligenceScore, progressionTaskflowScore,
               progressionOverallScore, progressionEvidence, progressionHash, progressionPolicyHash,
               progressionStamp)

inline constexpr std::string_view progressionAttemptsFile = "progression-attempts.tsv";

// The evaluation root joined with "progression-attempts.tsv", or the root's message. Creates nothing.
corvane::Result<std::string> progressionAttemptsPath();
// The twelve column names joined by TAB, with the line feed.
std::string progressionHeader();
// The pieces between TABs, empty ones kept.
std::vector<std::string> splitProgressionTabs(std::string_view line);
// The row line, twelve fields, with its line feed.
std::string renderProgressionAttempt(const ProgressionAttempt& attempt);
// Appends the attempt stamped with the current UTC time (its own stamp is not written).
corvane::Result<void> recordProgressionAttempt(const ProgressionAttempt& attempt);
// Every readable row in file order; a missing file gives none and is not created.
corvane::Result<std::vector<ProgressionAttempt>> readProgressionAttempts();
// Twelve pieces, or the older eleven without the landed score (read as 0); a first piece
// "agent" is the header; every score must read. None otherwise.
std::optional<ProgressionAttempt> parseProgressionAttempt(std::string_view line);
// One score field: the ledger integer rule (white space before, parentheses, 0x and 0o, nothing
// after, wrapping beyond 64 bits).
std::optional<std::int64_t> readProgressionInt(std::string_view field);
// Whether some row of the agent and suite is "passed" (exact texts).
bool progressionHasPassed(std::string_view agent, std::string_view suite,
                          const std::vector<ProgressionAttempt>& attempts);

}  // namespace frobbits::academy
