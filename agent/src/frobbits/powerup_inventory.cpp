#include "frobbits/powerup_inventory.hpp"

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/workboard/core.hpp"

namespace frobbits {

using corvane::fail;
using corvane::Result;

Result<std::string> powerupInventoryPath() {
  auto root = frobbit::frobbitsEvaluationRootPath();
  if (!root) return fail(root.error());
  return corvane::paths::join(root.value(), "powerup-inventory.tsv");
}

std::optional<std::pair<std::string, std::string>> parseInventoryRow(std::string_view line) {
  auto fields = workboard::splitTabs(line);
  if (fields.size() < 2 || fields[0] == "operator") return std::nullopt;
  return std::pair{std::move(fields[0]), std::move(fields[1])};
}

Result<std::vector<std::string>> ownedPowerups(std::string_view operatorName) {
  auto path = powerupInventoryPath();
  if (!path) return fail(path.error());
  std::vector<std::string> owned;
  if (!corvane::files::isFile(path.value())) return owned;
  const std::string text = workboard::readFileStrict(path.value());
  for (const auto line : corvane::lineFeedLines(text))
    if (auto row = parseInventoryRow(line); row && row->first == operatorName) owned.push_back(std::move(row->second));
  return owned;
}

}  // namespace frobbits
