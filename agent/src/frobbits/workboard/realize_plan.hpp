#pragma once
// Frobbits.Workboard.RealizePlan: turning one assigned workboard job into work by its kind.
// The operator is the one the job's row names; the kind comes from the job id. Realization
// writes nothing itself: every effect comes from the routine it runs.
#include <functional>
#include <string>

#include "frobbits/types.hpp"

namespace frobbits::workboard {

// Hands an assigned job to the realizer of its kind and returns that realizer's report.
std::string realizeAssignedJob(const WorldJob& job);
// The realizer of a kind: "pacing-seed" gets a note naming the command to run; a kind without
// a realizer of its own, and a compiler job that names no drill, go to the batch dispatch as
// a list of one.
std::string realizationPlan(const std::string& operatorName, Rank operatorRank, const std::string& kind,
                            const WorldJob& job);

// What the realize commands and the turn hand a job to; realizeAssignedJob unless a caller
// (a test) passes its own.
using Realizer = std::function<std::string(const WorldJob&)>;

}  // namespace frobbits::workboard
