#pragma once
// Frobbits.Academy.RingStudy: the measuring core of a ring study. One agent works one target
// over a matrix of ring depth by iteration maximum, each configuration several times, live;
// every repetition becomes an outcome, is persisted as an evaluation record and a ledger row
// under the study's policy identity, and the configurations are summarised so the cheapest one
// that passed reliably can be selected.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits::academy {

// One repetition of one configuration.
struct RingStudyOutcome {
  std::int64_t studyDepth = 0;
  std::int64_t studyIterationMax = 0;
  std::int64_t studyRepetition = 0;
  std::int64_t studyScore = 0;
  bool studyPassed = false;
  std::int64_t studyProviderCalls = 0;
  std::int64_t studyAssessorCalls = 0;
  std::string studyAssessmentMode;
  std::string studyTranscript;
  std::vector<std::string> studyGearbox;
};

// One study run: (depth, iteration maximum, repetition).
struct StudyRun {
  std::int64_t runDepth = 0;
  std::int64_t runIterationMax = 0;
  std::int64_t runRepetition = 0;
  bool operator==(const StudyRun&) const = default;
};

// --- policy identity ---

// The agent's policy hash extended by "/retrieval:" and the default retrieval fingerprint.
std::string studyPolicyHash(const FrobbitOperator& agent);
// The agent policy block, an empty line, then "retrieval-policy: " and the fingerprint.
std::string studyPolicyText(const FrobbitOperator& agent);

// Lands the outcome's evaluation record ("<study>-d<depth>-i<max>-r<repetition>") and appends
// its ledger row; the row is appended even when the record did not land. The ledger's message
// when the row failed, else "evaluation record not landed: " and the landing's error when the
// record failed.
corvane::Result<void> persistOutcome(std::string_view studyId, const FrobbitOperator& agent, std::string_view target,
                                     const RingStudyOutcome& outcome);

// --- inputs ---

inline constexpr std::string_view ringMatrixMessage =
    "depths must be 0..3, iteration maxima 1..25, and the matrix may contain at most 12 configurations";

// One integer literal (white space before it, parentheses, a minus sign, 0x and 0o; nothing
// after it; beyond 64 bits invalid) within [low, high]; "invalid number: " and the text as
// passed otherwise.
corvane::Result<std::int64_t> readBounded(std::int64_t low, std::int64_t high, std::string_view text);
// The comma-separated items (trimmed, empty ones dropped), each within 0..100.
corvane::Result<std::vector<std::int64_t>> parseCsvInts(std::string_view text);
// The configuration matrix: depth slowest, repetition fastest, duplicates dropped after the
// size check.
corvane::Result<std::vector<StudyRun>> parseStudyInputs(std::string_view depthsText, std::string_view iterationMaxesText,
                                                        std::string_view repetitionsText);
// The scenario number of "seed-" followed by a number in 1..999.
std::optional<std::int64_t> parseSeedTarget(std::string_view target);
// The first line "provider-calls:" followed by one whole integer gives it; 0 when none does.
std::int64_t callsFromLines(const std::vector<std::string>& lines);

}  // namespace frobbits::academy
