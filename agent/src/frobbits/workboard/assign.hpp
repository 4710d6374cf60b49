#pragma once
// Frobbits.Workboard.Assign: putting an open workboard job into the hands of one agent, named
// or picked by the best match score. The only place a row moves from "open" to "assigned".
#include <string>

namespace frobbits::workboard {

// `workboard-assign <operator> <job-id>` (agent word `assign`). No rank or score check: the
// named agent only has to exist.
std::string workboardAssignRoute(const std::string& operatorName, const std::string& jobId);
// `workboard-auto-assign <job-id>` (agent word `auto-assign`): the best admitted agent of at
// least 50, then the assignment, whose report closes this one.
std::string workboardAutoAssignRoute(const std::string& jobId);

}  // namespace frobbits::workboard
