#include "frobbits/academy/ring_ledger.hpp"

namespace frobbits::academy {

// The ring studies do not keep their ledger in this build yet.
corvane::Result<std::vector<RingStudyRow>> readRingStudyRows() { return corvane::fail("not available in this build"); }

}  // namespace frobbits::academy
