#pragma once
// Frobbits.Seeds.Soft: the texts the seed benchmark sends to Pallex and the pure checks that
// turn replies into benchmark facts: the level-1 answer check, the judge's verdict, the
// level-2 phrase counters and their sums over turns. Every function is pure; counts are never
// clamped, and the anti score stays a separate count.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits::seeds {

// "Level-1 seed question <n> [<kind>]: <prompt>", one line without a line feed.
std::string seedQuestionPrompt(const SeedQuestion& question);
// Header, task text, an empty line and the four bare section labels; eight lines, each ended
// by a line feed.
std::string seedScenarioPrompt(const SeedScenario& scenario);
// "<n>. <answer>", then " (miss)" when the answer did not match.
std::string renderSeedTurn(const SeedTurn& turn);

// The expected answer, lower-cased, occurs in the trimmed reply, lower-cased.
bool singleAnswerMatches(const SeedQuestion& question, std::string_view reply);
// "deep", "shallow" or "tie" by the first of "winner: deep", "winner: shallow", "winner: tie"
// that occurs anywhere in the lower-cased reply, in that order; else "unknown".
std::string parseSoftWinner(std::string_view reply);

// How many phrases of the scenario's list occur in the report, both sides lower-cased.
std::int64_t seedScenarioSignalHits(const SeedScenario& scenario, std::string_view report);
std::int64_t seedScenarioCoalescenceHits(const SeedScenario& scenario, std::string_view report);
std::int64_t seedScenarioAntiHits(const SeedScenario& scenario, std::string_view report);

// Sums over turns; 0 for no turns.
std::int64_t seedStructureScore(const std::vector<SeedScenarioTurn>& turns);
std::int64_t seedSignalScore(const std::vector<SeedScenarioTurn>& turns);
std::int64_t seedCoalescenceScore(const std::vector<SeedScenarioTurn>& turns);
std::int64_t seedAntiScore(const std::vector<SeedScenarioTurn>& turns);
// The number of coalescence (anti-signal) phrases of each turn's scenario, summed.
std::int64_t seedCoalescenceTotal(const std::vector<SeedScenarioTurn>& turns);
std::int64_t seedAntiTotal(const std::vector<SeedScenarioTurn>& turns);

// "structure=ok|miss signals=h/n coalescence=h/n anti=h/n", the maxima the lengths of the
// scenario's lists; no line feed.
std::string seedMechanicalSummary(const SeedScenarioTurn& turn);
// "<n>. <title> <summary>", "  report:", the report lines after four blanks, an empty line,
// then, with gear lines only, "  pallex-evidence:" and each gear line after four blanks.
std::string renderSeedScenarioTurn(const SeedScenarioTurn& turn);

// The soft judge. A pair is (shallow turn, deep turn) of one scenario.
using SeedTurnPair = std::pair<SeedScenarioTurn, SeedScenarioTurn>;
// The judge's 28-line prompt: instructions, the deep turn's task text, both summaries and both
// reports, shallow first, inserted whole.
std::string seedSoftAssessmentPrompt(const SeedScenarioTurn& shallow, const SeedScenarioTurn& deep);
// One judge job per pair, in order, in this thread. The first failure ends the run and is its
// result; assessments already made are dropped. A prompt too long for one command-line
// argument is not submitted: it fails as "pallex submit-job failed: argument list too long".
// `done` (newest first) is put in front, reversed.
corvane::Result<std::vector<SeedSoftAssessment>> runSeedSoftAssessments(const std::vector<SeedTurnPair>& pairs,
                                                                        std::vector<SeedSoftAssessment> done = {});
// "deep=<n> shallow=<n> tie=<n> unknown=<n>", no line feed.
std::string renderSoftWinnerSummary(const std::vector<SeedSoftAssessment>& assessments);
// "<n>. <title> winner=<w>", the report lines after two blanks, then an empty line.
std::string renderSeedSoftAssessment(const SeedSoftAssessment& assessment);

}  // namespace frobbits::seeds
