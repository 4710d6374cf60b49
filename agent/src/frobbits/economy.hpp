#pragma once
// Frobbits.Economy: the prices of metered actions and the one way a wallet changes. A wallet
// is the `operatorWallet` of an agent's profile in "agents.tsv"; every charge, payment and
// refund goes through adjustWallet, which never leaves a wallet below zero. Callers that log
// a change append their own "spend.log" line after a successful change.
#include <cstdint>
#include <string>
#include <string_view>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits {

// The price of a metered action in wallet units.
std::int64_t spendPrice(SpendKind kind);

// Adds the amount to the first profile of exactly that name (every profile of the name takes
// the new values) and rewrites the store; gives the updated profile. Refused, with nothing
// written: "operator not found: <name>", or "insufficient wallet for <label>: need <|amount|>
// have <balance>" when the balance would fall below zero.
corvane::Result<FrobbitOperator> adjustWallet(std::string_view operatorName, std::int64_t amount,
                                              std::string_view label);

// Appends "<operator>\t<label>\t<amount>\t<wallet after>" to "spend.log" in the evaluation root
// (made when missing). The log has no header and is never read back.
corvane::Result<void> appendSpendLog(std::string_view operatorName, std::string_view label, std::int64_t amount,
                                     std::int64_t walletAfter);

}  // namespace frobbits
