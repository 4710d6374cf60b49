#pragma once
// Frobbits.Workboard.Realize2: the commands that hand assigned workboard jobs to their
// realization, one job (`workboard-realize`, agent word `realize`) or the first n assigned
// jobs in merged order (`workboard-realize-batch`, agent word `dispatch`).
#include <string>

#include "frobbits/workboard/realize_plan.hpp"

namespace frobbits::workboard {

std::string workboardRealizeRoute(const std::string& jobId, const Realizer& realize = realizeAssignedJob);
// The count is read before anything else, so a refused count touches nothing.
std::string workboardRealizeBatchRoute(const std::string& count, const Realizer& realize = realizeAssignedJob);

}  // namespace frobbits::workboard
