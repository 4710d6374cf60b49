/*
 * Runs one Veyrin build and turns its exit and output into a verdict with a report; a resolver
 * failure becomes a failed verdict carrying the error text.
 */
#include "frobbit/verify.hpp"

#include "frobbit/landing.hpp"
#include "frobbit/pallex_client.hpp"

namespace frobbit {

std::pair<bool, std::string> runFrobbitVerification(const FrobbitConfig& config) {
  const auto program = resolveVeyrinProgram();
  if (!program) return {false, "frobbit-verification: Veyrin unavailable\n" + program.error()};
  // Both conditions must hold: a zero exit with deferred errors in the output is reported as
  // failed.
  const auto [exitedZero, output] = runVeyrin(*program, config, {"vaziroz"});
  // An error deferred to run time is still an error.
  const bool passed = exitedZero && !buildShowsDeferredErrors(output);
  return {passed, "frobbit-verification: " + std::string(passed ? "passed" : "failed") +
                      "\nverification-route: Veyrin vaziroz\n" + output + "\n"};
}

}  // namespace frobbit
