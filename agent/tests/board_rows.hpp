#pragma once
// The first workboard row of a job, as the board's reader gives it (an empty row when none).
#include <string>

#include "frobbits/workboard/core.hpp"

namespace frobbits::testing {

inline WorkboardRow boardRowOf(const std::string& jobId) {
  for (auto& row : workboard::readWorkboardRows().value())
    if (row.rowJobId == jobId) return row;
  return {};
}

}  // namespace frobbits::testing
