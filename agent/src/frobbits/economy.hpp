#pragma once
// Frobbits.Economy: prices of the metered actions, the one wallet change every charge,
// payment, reward and refund passes through, and the append-only "spend.log". A wallet never
// goes below 0: a change whose result would be negative is refused and writes nothing. Callers
// append their own spend line after a successful change.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "corvane/core/files.hpp"
#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits {

std::int64_t spendPrice(SpendKind kind);
// The whole report of `economy-prices` (seven lines).
std::string economyPricesText();
// Adds `amount` to the wallet of the named agent (seeding an empty store first) and rewrites
// "agents.tsv"; "operator not found: <name>", or "insufficient wallet for <label>: need <n>
// have <balance>" when the result would be below 0. Gives the updated profile.
corvane::Result<FrobbitOperator> adjustWallet(std::string_view operatorName, std::int64_t amount,
                                              std::string_view label);
corvane::Result<FrobbitOperator> creditOperator(std::string_view operatorName, std::int64_t amount,
                                                std::string_view label);
corvane::Result<FrobbitOperator> debitOperator(std::string_view operatorName, std::int64_t amount,
                                               std::string_view label);
// One line "<operator>\t<label>\t<amount>\t<wallet after>" appended to "spend.log".
corvane::Result<void> appendSpendLog(std::string_view operatorName, std::string_view label, std::int64_t amount,
                                     std::int64_t walletAfter);

// The two steps of a purchase that can fail after the debit: recording the inventory row (under
// the ledger's lock the purchase holds) and crediting the cost back when that record fails.
// Tests put faults into them; the command runs `standardPurchaseSteps`.
struct PowerupPurchaseSteps {
  std::function<corvane::Result<void>(std::string_view operatorName, const Powerup& powerup,
                                      const corvane::files::FileLock& held)>
      record;
  std::function<corvane::Result<FrobbitOperator>(std::string_view operatorName, std::int64_t amount,
                                                 std::string_view label)>
      refund;
};
PowerupPurchaseSteps standardPurchaseSteps();

// The whole report of `buy-powerup <operator> <powerup-id>`: looks the id up in the catalogue,
// refuses one the agent owns, debits its cost ("powerup:<id>"), records the inventory row
// (crediting the cost back when that fails) and logs "buy-powerup:<id>" to the spend log. The
// inventory's lock is held from the holdings test to the record, so two purchases at once
// cannot both be charged for the one powerup.
std::string buyPowerup(std::string_view operatorName, std::string_view powerupId);
std::string buyPowerup(std::string_view operatorName, std::string_view powerupId, const PowerupPurchaseSteps& steps);

}  // namespace frobbits
