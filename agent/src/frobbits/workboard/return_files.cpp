#include "frobbits/workboard/return_files.hpp"

#include "corvane/core/paths.hpp"
#include "frobbit/pallex_client.hpp"

namespace frobbits::workboard {

corvane::Result<std::string> workboardReturnsDirPath() {
  auto root = frobbit::frobbitsEvaluationRootPath();
  if (!root) return corvane::fail(root.error());
  return corvane::paths::join(root.value(), "returns");
}

}  // namespace frobbits::workboard
