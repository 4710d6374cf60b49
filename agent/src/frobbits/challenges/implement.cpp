#include "frobbits/challenges/implement.hpp"

namespace frobbits::challenges {

// The implementation loop over a firm workflow lands with the workflow execution; until then
// the command says so in the form of every word that is not in this build.
std::string challengeAccelerateImplement(const std::string&, const std::string&, const CompileTarget&) {
  return "challenge-accelerate-implement: unavailable\nerror: not available in this build";
}

}  // namespace frobbits::challenges
