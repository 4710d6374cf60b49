#pragma once
// Frobbits.Academy.Gate: the compiler-job gate. An agent runs compile drills for a workboard job
// only once it is admitted: success admits, a message is the reason for refusing.
#include <string>

#include "corvane/core/result.hpp"

namespace frobbits::academy {

corvane::Result<void> compilerClosedLoopGate(const std::string& operatorName);

}  // namespace frobbits::academy
