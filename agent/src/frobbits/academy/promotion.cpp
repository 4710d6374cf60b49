/*
 * Sets the rank on every profile bearing the given name, by parsing, changing and rendering the
 * whole profiles file inside one locked update.
 */
#include "frobbits/academy/promotion.hpp"

#include <string>
#include <vector>

#include "corvane/core/files.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::academy {

corvane::Result<void> setAgentRank(std::string_view operatorName, Rank rank) {
  const auto path = workboard::operatorProfilesPath();
  if (!path) return corvane::fail(path.error());
  return corvane::files::lockedUpdate(path.value(), [&](std::string& contents) -> corvane::Result<void> {
    std::vector<std::string_view> dropped;
    auto profiles = workboard::parseOperatorProfilesText(contents, &dropped);
    bool found = false;
    for (auto& p : profiles)
      if (p.operatorName == operatorName) {
        p.operatorRank = rank;
        found = true;
      }
    // Returning before contents is assigned leaves the text as it was read.
    if (!found) return corvane::fail("agent not found: " + std::string(operatorName));
    // Rendering covers parsed profiles only, so dropped lines are kept first; they are views, not
    // copies, and must be used before contents is replaced.
    if (auto kept = corvane::files::keepDroppedLines(path.value(), dropped); !kept) return kept;
    contents = workboard::renderOperatorProfilesText(profiles);
    return corvane::success();
  });
}

}  // namespace frobbits::academy
