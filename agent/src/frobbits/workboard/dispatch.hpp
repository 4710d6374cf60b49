#pragma once
// Frobbits.Workboard.Dispatch: sending assigned workboard jobs to Quarn as one batch and
// recording every outcome.
#include <functional>
#include <string>
#include <vector>

#include "frobbits/types.hpp"

namespace frobbits::workboard {

// Sends the jobs, in order, as one batch and returns the whole report; a failed batch is told
// inside the report.
std::string dispatchAssignedJobs(const std::vector<WorldJob>& jobs);

// What the dispatch command hands its selection to; dispatchAssignedJobs unless a caller (a
// test) passes its own.
using Dispatcher = std::function<std::string(const std::vector<WorldJob>&)>;

}  // namespace frobbits::workboard
