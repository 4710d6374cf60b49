#include "frobbits/academy/progression_ledger.hpp"

#include "corvane/core/paths.hpp"
#include "frobbit/pallex_client.hpp"

namespace frobbits::academy {

corvane::Result<std::string> progressionAttemptsPath() {
  auto root = frobbit::frobbitsEvaluationRootPath();
  if (!root) return corvane::fail(root.error());
  return corvane::paths::join(root.value(), "progression-attempts.tsv");
}

}  // namespace frobbits::academy
