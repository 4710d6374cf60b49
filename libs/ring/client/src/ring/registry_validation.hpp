#pragma once
// The registry's job validation: whether a whole job may be sent, and whether its body is
// admissible for its operation. Checks run in a fixed order and the first failing one gives
// the one message; keys in messages are written name/version.
#include <vector>

#include "corvane/core/result.hpp"
#include "ring/job.hpp"

namespace ring {

// echo/1, echo-charged/1, reified-compute/1, mirelant-chat/1.
const std::vector<Key>& knownOperations();
// echo/1, echo-charged/1.
const std::vector<Key>& knownStaticBodies();

// The id, the operation, the body (checkJobBody), the header raw/1, then a budget of at least 1.
corvane::Result<void> checkJob(const Job& job);
// The body against the job's operation, then the body's own rule; a reified body through the
// reified steps and finally validateReifiedTerm.
corvane::Result<void> checkJobBody(const Job& job);

}  // namespace ring
