#pragma once
// Frobbit.Verify: the verification route. It asks Veyrin for one full "vaziroz" build of the
// repository as it stands and reports whether it passed; it proposes and lands nothing.
#include <string>
#include <utility>

#include "frobbit/compile_loop.hpp"

namespace frobbit {

// (Veyrin exited with status 0, the report). Only the configuration's Veyrin invocation fields
// take part; the build output is shown, never examined. A Veyrin that the resolver names but
// that cannot be started throws.
std::pair<bool, std::string> runFrobbitVerification(const FrobbitConfig& config);

}  // namespace frobbit
