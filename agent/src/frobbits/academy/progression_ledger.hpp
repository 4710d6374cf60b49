#pragma once
// Frobbits.Academy.ProgressionLedger: the ledger of multi-axis progression trials.
#include <string>

#include "corvane/core/result.hpp"

namespace frobbits::academy {

// The evaluation root joined with "progression-attempts.tsv", or the root's message. Creates nothing.
corvane::Result<std::string> progressionAttemptsPath();

}  // namespace frobbits::academy
