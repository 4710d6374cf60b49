#pragma once
// Frobbits.Development: the development job commands. The state view prints a job's ten-line
// state with its block kind, the one word that says from the workboard row alone why a job is
// stuck; it reads the workboard and writes nothing.
#include <string>
#include <string_view>

#include "frobbits/types.hpp"

namespace frobbits::development {

// "none", "provider-capacity", "context-required", "policy-boundary", "capability-or-context",
// "bounded-implementation-exhausted" or "bounded-repair-exhausted"; the first matching rule
// decides and every marker is case-sensitive.
std::string developmentBlockKind(const WorkboardRow& row);
// The ten lines of a job's state, each ended by a line feed.
std::string renderDevelopmentState(const WorkboardRow& row);
// The state of the first row of the job, or why there is none.
std::string developmentStateRoute(std::string_view jobId);

}  // namespace frobbits::development
