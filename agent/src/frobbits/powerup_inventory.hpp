#pragma once
// Frobbits.PowerupInventory: which powerups each agent has bought. One append-only ledger,
// "powerup-inventory.tsv" in the evaluation root: a header line, then one row per purchase
// (operator, powerup id, cost, UTC time). Ownership is permanent; no row is ever removed.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/files.hpp"
#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits {

inline constexpr std::string_view inventoryHeader = "operator\tpowerup\tcost\tpurchased-at\n";

corvane::Result<std::string> powerupInventoryPath();
// "<operator>\t<id>\t<cost>\t<%Y-%m-%dT%H:%M:%SZ>\n".
std::string renderRow(std::string_view operatorName, std::string_view powerupId, std::int64_t cost,
                      std::int64_t secondsSinceEpoch);
// Appends the purchase row, writing the header first when the ledger does not exist yet.
corvane::Result<void> recordPowerupPurchase(std::string_view operatorName, const Powerup& powerup);
// The same for a caller that holds the ledger's lock (`FileLock::acquire(powerupInventoryPath())`)
// across its holdings test and this record, so that two purchases cannot both pass the test.
corvane::Result<void> recordPowerupPurchase(std::string_view operatorName, const Powerup& powerup,
                                            const corvane::files::FileLock& held);
// (operator, powerup id) of a row with at least two fields whose operator is not "operator".
std::optional<std::pair<std::string, std::string>> parseRow(std::string_view line);
// The ids the agent owns, in file order (duplicates kept); none when there is no ledger.
corvane::Result<std::vector<std::string>> ownedPowerups(std::string_view operatorName);
corvane::Result<bool> hasPowerup(std::string_view operatorName, std::string_view powerupId);
// The whole report of `powerup-inventory <operator>`.
std::string powerupInventoryRoute(std::string_view operatorName);

}  // namespace frobbits
