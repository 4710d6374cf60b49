#include "frobbits/workboard/dispatch.hpp"

namespace frobbits::workboard {

std::string dispatchAssignedJobs(const std::vector<WorldJob>&) {
  // The batch path (payloads, Quarn rounds, return bundles, outcomes) is not part of this build yet.
  return "workboard-dispatch: batch dispatch is not available yet";
}

}  // namespace frobbits::workboard
