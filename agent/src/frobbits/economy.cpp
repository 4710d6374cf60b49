/*
 * Prices the metered actions, changes operators' wallets and sells powerups. Credits, debits and
 * the standard refund all end in one locked read-change-rewrite of the profile store, which
 * returns a refusal as a failure and throws when the file work itself fails. A purchase nests that
 * change inside the inventory's lock: it debits first, records the item second, and pays the cost
 * back if the record fails. The spend log is a separate step taken after the money has moved, so a
 * wallet change by itself leaves no log line.
 */
#include "frobbits/economy.hpp"

#include <optional>
#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/powerup_inventory.hpp"
#include "frobbits/powerups.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits {

using corvane::fail;
using corvane::Result;

// Prices are whole wallet units. A zero means the action is free, and a value outside the listed
// kinds also falls through to 0.
std::int64_t spendPrice(SpendKind kind) {
  switch (kind) {
    case SpendKind::SpendMirelantTurn: return 0;
    case SpendKind::SpendCompileAttempt: return 2;
    case SpendKind::SpendDeepRingTurn: return 0;
    case SpendKind::SpendOutsourceSubjob: return 12;
    case SpendKind::SpendScrapheapTurn: return 1;
    case SpendKind::SpendPowerup: return 0;  // a powerup costs its own catalogue price
  }
  return 0;
}

// Only the nonzero prices are read from spendPrice. The free lines are fixed words, so giving one
// of those actions a price means editing this text as well.
std::string economyPricesText() {
  return "economy-prices:\n"
         "  mirelant-turn: free (Quarn call allocation controls throughput)\n"
         "  compile-attempt: " + std::to_string(spendPrice(SpendKind::SpendCompileAttempt)) + "\n" +
         "  deep-ring-turn: free (composed Mirelant intelligence)\n"
         "  outsource-subjob: " + std::to_string(spendPrice(SpendKind::SpendOutsourceSubjob)) + "\n" +
         "  scrapheap-turn: " + std::to_string(spendPrice(SpendKind::SpendScrapheapTurn)) +
         " (subsidised research overhead)\n"
         "  powerups: see frobbits powerups (variable cost)\n";
}

namespace {

std::string magnitude(std::int64_t amount) {
  // The magnitude of the most negative value does not fit; print it from the unsigned form.
  const auto u = static_cast<std::uint64_t>(amount);
  // Negation is done in unsigned arithmetic, where it wraps instead of overflowing. For -5 the
  // unsigned form is 2^64 - 5, and inverting it and adding 1 gives 5.
  return std::to_string(amount < 0 ? ~u + 1 : u);
}

}  // namespace

// Changes a wallet by a signed amount: positive pays in, negative takes out. With a balance of 50,
// an amount of -30 leaves 20, while -60 is refused with "need 60 have 50" and the stored balance
// stays 50.
Result<FrobbitOperator> adjustWallet(std::string_view operatorName, std::int64_t amount, std::string_view label) {
  (void)workboard::seedOperatorProfilesFromCatalog();  // a failure shows in the path below
  auto path = workboard::operatorProfilesPath();
  if (!path) return fail(path.error());
  // Read, change and rewrite under the store's lock, so a profile another command writes
  // meanwhile is not lost. Refusals leave the store as it was.
  std::optional<std::string> refused;
  FrobbitOperator updated;
  // The callback edits the text in place, and its failure result tells lockedUpdate not to store
  // the change. The reason is kept in `refused`, outside the callback, so that a refusal can later
  // be told from a file error.
  auto written = corvane::files::lockedUpdate(path.value(), [&](std::string& contents) -> Result<void> {
    std::vector<std::string_view> dropped;
    auto profiles = workboard::parseOperatorProfilesText(contents, &dropped);
    FrobbitOperator* first = nullptr;
    for (auto& p : profiles)
      if (p.operatorName == operatorName) {
        first = &p;
        break;
      }
    // Setting `refused` here also guards the next test, which would otherwise read the wallet
    // through a null pointer.
    if (!first) refused = "operator not found: " + std::string(operatorName);
    std::int64_t balance = 0;
    // A sum that does not fit in 64 bits is refused in the same way as a negative balance, so a
    // wallet cannot wrap round.
    if (!refused && (__builtin_add_overflow(first->operatorWallet, amount, &balance) || balance < 0))
      refused = "insufficient wallet for " + std::string(label) + ": need " + magnitude(amount) + " have " +
                std::to_string(first->operatorWallet);
    if (refused) return fail(*refused);
    updated = *first;
    updated.operatorWallet = balance;
    // Rows that repeat the operator's name are all overwritten with the updated profile, which was
    // built from the first match. Duplicates therefore cannot keep differing balances.
    for (auto& p : profiles)
      if (p.operatorName == operatorName) p = updated;
    // Lines the parser could not turn into profiles would vanish in the rewrite below. They are
    // handed over first, while `contents` still holds the old text, and if that fails the store is
    // not rewritten.
    if (auto kept = corvane::files::keepDroppedLines(path.value(), dropped); !kept) return kept;
    contents = workboard::renderOperatorProfilesText(profiles);
    return corvane::success();
  });
  // This test must come before the one on `written`: a refusal makes the update fail too, and
  // would otherwise be thrown as if it were a file error.
  if (refused) return fail(*refused);
  if (!written) throw std::runtime_error(written.error());
  return updated;
}

Result<FrobbitOperator> creditOperator(std::string_view operatorName, std::int64_t amount, std::string_view label) {
  return adjustWallet(operatorName, amount, label);
}

Result<FrobbitOperator> debitOperator(std::string_view operatorName, std::int64_t amount, std::string_view label) {
  return adjustWallet(operatorName, -amount, label);
}

// A root that cannot be resolved comes back as a failure, while a directory or append error is
// thrown. The amount is logged with the sign the caller gives it.
Result<void> appendSpendLog(std::string_view operatorName, std::string_view label, std::int64_t amount,
                            std::int64_t walletAfter) {
  const auto root = frobbit::frobbitsEvaluationRootPath();
  if (!root) return fail(root.error());
  if (auto made = corvane::files::ensureDirectory(root.value()); !made) throw std::runtime_error(made.error());
  const std::string line = std::string(operatorName) + "\t" + std::string(label) + "\t" + std::to_string(amount) + "\t" +
                           std::to_string(walletAfter);
  if (auto appended = corvane::files::lockedAppend(corvane::paths::join(root.value(), "spend.log"), line); !appended)
    throw std::runtime_error(appended.error());
  return corvane::success();
}

// The standard refund is creditOperator, so money paid back passes through the same locked wallet
// change as the debit.
PowerupPurchaseSteps standardPurchaseSteps() {
  return {[](std::string_view operatorName, const Powerup& powerup, const corvane::files::FileLock& held) {
            return recordPowerupPurchase(operatorName, powerup, held);
          },
          &creditOperator};
}

std::string buyPowerup(std::string_view operatorName, std::string_view powerupId) {
  return buyPowerup(operatorName, powerupId, standardPurchaseSteps());
}

namespace {

// Steps 2 to 5 of a purchase, under the inventory's lock (released when this returns): the
// profile after the debit, or the whole refusal report.
corvane::Result<FrobbitOperator> chargeAndRecord(std::string_view operatorName, const Powerup& powerup,
                                                 const PowerupPurchaseSteps& steps) {
  const std::string& id = powerup.powerupId;
  const auto path = powerupInventoryPath();
  if (!path) return fail("buy-powerup: inventory unavailable\nerror: " + path.error());
  // The profile store's lock is taken later, inside this one. Code that needs both must take them
  // in the same order, or two commands could wait on each other for ever.
  const auto lock = corvane::files::FileLock::acquire(path.value());
  if (!lock) return fail("buy-powerup: inventory unavailable\nerror: " + lock.error());
  const auto owned = ownedPowerups(operatorName);
  if (!owned) return fail("buy-powerup: inventory unavailable\nerror: " + owned.error());
  for (const auto& have : owned.value())
    if (have == id) return fail("buy-powerup: already owned: " + id);

  // The cost is negated to make a debit. Nothing has been recorded yet, so a refusal here needs no
  // undoing.
  auto debited = adjustWallet(operatorName, -powerup.powerupCost, "powerup:" + id);
  if (!debited) return fail("buy-powerup: " + debited.error());

  // The held lock is passed along so the recording step can work under it instead of acquiring it
  // again.
  const auto recorded = steps.record(operatorName, powerup, lock.value());
  if (recorded) return debited;
  // The report says whether the money really came back: a refund that fails leaves the agent
  // debited for nothing, and that must be visible.
  std::optional<std::string> refundError;
  // The wallet change can fail by result or by exception, and both are folded into one error text
  // so that the report can name the record error and the refund error together.
  try {
    if (auto refunded = steps.refund(operatorName, powerup.powerupCost, "powerup-refund:" + id); !refunded)
      refundError = refunded.error();
  } catch (const std::exception& e) {
    refundError = e.what();
  }
  if (refundError)
    return fail("buy-powerup: inventory write failed; wallet refund failed\nerror: " + recorded.error() + "; " +
                *refundError);
  return fail("buy-powerup: inventory write failed; wallet refunded\nerror: " + recorded.error());
}

}  // namespace

// An unknown id is answered before any lock is taken or any store is read. Refusals from the
// charging step are already whole reports and are returned unchanged.
std::string buyPowerup(std::string_view operatorName, std::string_view powerupId, const PowerupPurchaseSteps& steps) {
  const auto powerup = lookupPowerup(powerupId);
  if (!powerup) return "buy-powerup: unknown powerup: " + std::string(powerupId);
  const auto debited = chargeAndRecord(operatorName, *powerup, steps);
  if (!debited) return debited.error();
  // This is the balance left by this purchase's own debit, not a fresh read, so a later change by
  // another command does not show in the log line or the report.
  const std::int64_t wallet = debited->operatorWallet;
  (void)appendSpendLog(operatorName, "buy-powerup:" + powerup->powerupId, powerup->powerupCost, wallet);
  return "buy-powerup: ok\noperator: " + std::string(operatorName) + "\npowerup: " + powerup->powerupId +
         "\ncost: " + std::to_string(powerup->powerupCost) + "\nwallet: " + std::to_string(wallet) +
         "\ngimmick: " + (powerup->powerupGimmick ? "yes" : "no") + "\neffect: " + powerup->powerupEffect + "\n";
}

}  // namespace frobbits
