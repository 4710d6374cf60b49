#pragma once
// Frobbits.Challenges.Implement: continuing a bounty's accepted firm workflow through the
// implementation loop against a compile target. `challenge-accelerate-implement` and the
// realization of coding bounty jobs both run it.
#include <string>

#include "frobbits/compile_target.hpp"

namespace frobbits::challenges {

// The workflow (or, when none is linked, the bounty) id, the managing operator and the target;
// the whole report.
std::string challengeAccelerateImplement(const std::string& workflowOrBountyId, const std::string& manager,
                                         const CompileTarget& target);

}  // namespace frobbits::challenges
