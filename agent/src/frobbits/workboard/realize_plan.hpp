#pragma once
// Frobbits.Workboard.RealizePlan: turning one assigned workboard job into work by its kind.
#include <functional>
#include <string>

#include "frobbits/types.hpp"

namespace frobbits::workboard {

// Hands an assigned job to the realizer of its kind and returns that realizer's report.
std::string realizeAssignedJob(const WorldJob& job);

// What the realize commands and the turn hand a job to; realizeAssignedJob unless a caller
// (a test) passes its own.
using Realizer = std::function<std::string(const WorldJob&)>;

}  // namespace frobbits::workboard
