#include "frobbits/firms.hpp"

#include <algorithm>

namespace frobbits {

const std::vector<Firm>& firms() {
  static const std::vector<Firm> table = {
      Firm{"ledger-and-sons", "ledger", {"patchbit", "wrench"}, 0, 0, 0},
      Firm{"arbiter-review-house", "arbiter", {}, 0, 0, 0},
      Firm{"accelerate-lab", "quartz", {"solder"}, 0, 0, 0},
  };
  return table;
}

std::vector<std::string> firmMemberNames(const Firm& firm) {
  std::vector<std::string> names{firm.firmManager};
  for (const auto& member : firm.firmMembers)
    if (std::find(names.begin(), names.end(), member) == names.end()) names.push_back(member);
  return names;
}

bool firmManagerAccepts(const Firm& firm, std::string_view operatorName) { return firm.firmManager == operatorName; }

std::optional<Firm> lookupFirm(std::string_view firmId) {
  for (const auto& firm : firms())
    if (firm.firmId == firmId) return firm;
  return std::nullopt;
}

std::optional<Firm> firmForOperator(std::string_view operatorName) {
  for (const auto& firm : firms()) {
    const auto names = firmMemberNames(firm);
    if (std::find(names.begin(), names.end(), operatorName) != names.end()) return firm;
  }
  return std::nullopt;
}

}  // namespace frobbits
