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
#include <tuple>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/academy/ring_ledger.hpp"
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

// --- summaries ---

// One configuration's repetitions condensed.
struct RingSummary {
  std::int64_t summaryDepth = 0;
  std::int64_t summaryIterations = 0;
  std::int64_t summaryRepetitions = 0;
  std::int64_t summaryPasses = 0;
  std::int64_t summaryMeanScore = 0;
  std::int64_t summaryCalls = 0;
};

// One summary per distinct (depth, iteration maximum), in order of first appearance.
std::vector<RingSummary> summarizeOutcomes(const std::vector<RingStudyOutcome>& outcomes);
// The floor of the sum over the count (the sum wrapping in 64 bits); 0 for no values.
std::int64_t mean(const std::vector<std::int64_t>& values);
// At least 3 repetitions, a mean score of at least 75 and at least 80 % passed.
bool summaryEligible(const RingSummary& summary);
// Fewest mean calls first, then the smaller depth, then the smaller iteration maximum.
std::tuple<std::int64_t, std::int64_t, std::int64_t> summaryOrder(const RingSummary& summary);
// "config: depth=.. iteration-max=.. repetitions=.. passed=.. mean-score=.. mean-provider-calls=..".
std::string renderSummary(const RingSummary& summary);
// A line that begins, at its first character, with one of the gearbox telemetry prefixes.
bool isGearboxEvidence(std::string_view line);
template <class T>
std::optional<T> fromRightResult(const corvane::Result<T>& result) {
  if (!result) return std::nullopt;
  return result.value();
}

// --- runs ---

// The outcome of a run that produced nothing to judge.
RingStudyOutcome failedOutcome(std::int64_t depth, std::int64_t iterationMax, std::int64_t repetition,
                               std::string_view message);
// A drill in a fresh fixture under "<study>-<drill>-d<depth>-i<max>-r<repetition>", judged by
// compilation: 100 and passed when the loop succeeded with at least one accepted repair.
RingStudyOutcome runDrillStudy(std::string_view studyId, const FrobbitOperator& agent, const CompileDrill& drill,
                               std::int64_t depth, std::int64_t iterationMax, std::int64_t repetition);
// A challenge answered by one model turn and scored by an independent assessor turn.
RingStudyOutcome runChallengeStudy(const FrobbitOperator& agent, const Challenge& challenge, std::int64_t depth,
                                   std::int64_t iterationMax, std::int64_t repetition);
// A level-2 seed scenario answered by one model turn and scored by its structure and signals.
RingStudyOutcome runSeedStudy(const FrobbitOperator& agent, const SeedScenario& scenario, std::int64_t depth,
                              std::int64_t iterationMax, std::int64_t repetition);
// A drill id, then "seed-" 1..999, then a challenge id; anything else a failed outcome.
RingStudyOutcome runStudyTarget(std::string_view studyId, const FrobbitOperator& agent, std::string_view target,
                                const StudyRun& run);

// --- commands ---

// The id of a study begun now: "%Y%m%dT%H%M%S", twelve digits of the second's fraction, "Z".
std::string newStudyId();
// `academy-ring-study <operator> <target> <depths> <iteration-maxes> <repetitions>`.
std::string academyRingStudyRoute(std::string_view operatorName, std::string_view target, std::string_view depths,
                                  std::string_view iterationMaxes, std::string_view repetitions);
// The study after its checks: snapshot, every run persisted as soon as it ends, summaries and
// the selection.
std::string runRingStudy(const FrobbitOperator& agent, std::string_view target, const std::vector<StudyRun>& runs);
// The listing of the 40 newest rows, newest first.
std::string renderRingStudyResults(const corvane::Result<std::vector<RingStudyRow>>& rows);
std::string ringStudyResultsRoute();

}  // namespace frobbits::academy
