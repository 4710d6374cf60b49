#include "frobbit/verify.hpp"

#include "frobbit/pallex_client.hpp"

namespace frobbit {

std::pair<bool, std::string> runFrobbitVerification(const FrobbitConfig& config) {
  const auto program = resolveVeyrinProgram();
  if (!program) return {false, "frobbit-verification: Veyrin unavailable\n" + program.error()};
  const auto [passed, output] = runVeyrin(*program, config, {"vaziroz"});
  return {passed, "frobbit-verification: " + std::string(passed ? "passed" : "failed") +
                      "\nverification-route: Veyrin vaziroz\n" + output + "\n"};
}

}  // namespace frobbit
