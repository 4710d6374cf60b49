#pragma once
// Frobbits.Seeds.Render2: the shallow-versus-deep comparison report of the level-2 seeds, with
// or without the soft judge's section. Pure; a side's error is part of the text.
#include <string>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits::seeds {

using SeedSide = corvane::Result<std::vector<SeedScenarioTurn>>;
using SeedLevel1Run = corvane::Result<std::vector<SeedTurn>>;
using SeedSoftResult = corvane::Result<std::vector<SeedSoftAssessment>>;

// The level-1 run report: description lines, then the score over the catalogue and every turn,
// or the error.
std::string renderSeedRun(const SeedLevel1Run& run);
// The level-2 run report: description lines, scores over the turns received (maxima from their
// scenarios) and every turn block, or the phase lines and the error.
std::string renderSeedScenarioRun(const SeedSide& run);

// A side error gives two lines, the shallow one shown first; otherwise the status, header and
// backend lines, twelve score lines and both transcripts. The phrase maxima of both sides are
// those of the deep turns.
std::string renderSeedComparison(const SeedSide& shallow, const SeedSide& deep);
// The comparison of two lists, then the soft section: the winner counts and every assessment,
// or the judge's error.
std::string renderSeedComparisonWithSoft(const std::vector<SeedScenarioTurn>& shallow,
                                         const std::vector<SeedScenarioTurn>& deep, const SeedSoftResult& soft);

// The report of "seed-compare-level-2-soft": with every attempt of both sides a turn, the full
// comparison with the soft section; with any failed attempt, the partial report of completion
// counts, the judge's status, every attempt and the soft transcript.
std::string renderSeedComparisonSoftAttempts(const std::vector<SeedScenarioAttempt>& shallow,
                                             const std::vector<SeedScenarioAttempt>& deep, const SeedSoftResult& soft);

}  // namespace frobbits::seeds
