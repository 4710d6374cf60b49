#include "frobbits/academy/closed_loop/ledger.hpp"

namespace frobbits::academy {

// The closed-loop exams do not keep their ledger in this build yet.
corvane::Result<std::vector<ClosedLoopAttempt>> readClosedLoopAttempts() {
  return corvane::fail("not available in this build");
}

}  // namespace frobbits::academy
