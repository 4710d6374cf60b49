#include "frobbits/academy/gate.hpp"

namespace frobbits::academy {

// Until the closed-loop exams and their ledger are in this build nobody can have passed them,
// so no drill runs for a workboard job.
corvane::Result<void> compilerClosedLoopGate(const std::string&) {
  return corvane::fail("compiler-job gate not available in this build");
}

}  // namespace frobbits::academy
