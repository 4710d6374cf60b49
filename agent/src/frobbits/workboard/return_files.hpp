#pragma once
// Frobbits.Workboard.ReturnFiles: where the return bundles of dispatched jobs live.
#include <string>

#include "corvane/core/result.hpp"

namespace frobbits::workboard {

// The evaluation root joined with "returns", or the root's message. Creates nothing.
corvane::Result<std::string> workboardReturnsDirPath();

}  // namespace frobbits::workboard
