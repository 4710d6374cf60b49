#pragma once
// Frobbits.PowerupInventory: which powerups each agent has bought, one row per purchase in the
// append-only "powerup-inventory.tsv" of the evaluation root (operator, powerup, cost,
// purchased-at, TAB-separated, under one header line). Ownership is permanent. Reading never
// creates the file or the evaluation root.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"

namespace frobbits {

corvane::Result<std::string> powerupInventoryPath();
// (operator, powerup id) of a row of two or more fields whose operator is not "operator".
std::optional<std::pair<std::string, std::string>> parseInventoryRow(std::string_view line);
// The ids of the agent's rows (exact name), in file order, duplicates kept; none without a file.
corvane::Result<std::vector<std::string>> ownedPowerups(std::string_view operatorName);

}  // namespace frobbits
