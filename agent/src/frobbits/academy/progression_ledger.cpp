#include "frobbits/academy/progression_ledger.hpp"

#include "corvane/core/paths.hpp"
#include "frobbit/pallex_client.hpp"

namespace frobbits::academy {

corvane::Result<std::string> progressionAttemptsPath() { return frobbit::frobbitsRootEntry("progression-attempts.tsv"); }

}  // namespace frobbits::academy
