#include "frobbits/economy.hpp"

#include <cstdlib>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits {

using corvane::fail;
using corvane::Result;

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

namespace {

// The magnitude of an amount in decimal, also for the most negative one.
std::string magnitude(std::int64_t amount) {
  const std::uint64_t m = amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
  return std::to_string(m);
}

}  // namespace

Result<FrobbitOperator> adjustWallet(std::string_view operatorName, std::int64_t amount, std::string_view label) {
  (void)workboard::seedOperatorProfilesFromCatalog();  // a failure shows in the read below
  auto path = workboard::operatorProfilesPath();
  if (!path) return fail(path.error());
  std::optional<FrobbitOperator> updated;
  // Read, change and rewrite under the store's lock, so no other profile is lost on the way.
  auto written = corvane::files::lockedUpdate(path.value(), [&](std::string& contents) -> Result<void> {
    auto profiles = workboard::parseOperatorProfilesText(contents);
    const FrobbitOperator* first = nullptr;
    for (const auto& p : profiles)
      if (p.operatorName == operatorName) {
        first = &p;
        break;
      }
    if (!first) return fail("operator not found: " + std::string(operatorName));
    std::int64_t balance = 0;
    if (__builtin_add_overflow(first->operatorWallet, amount, &balance) || balance < 0)
      return fail("insufficient wallet for " + std::string(label) + ": need " + magnitude(amount) + " have " +
                  std::to_string(first->operatorWallet));
    FrobbitOperator changed = *first;
    changed.operatorWallet = balance;
    for (auto& p : profiles)
      if (p.operatorName == operatorName) p = changed;
    contents = workboard::renderOperatorProfilesText(profiles);
    updated = std::move(changed);
    return corvane::success();
  });
  if (!written) return fail(written.error());
  return std::move(*updated);
}

Result<void> appendSpendLog(std::string_view operatorName, std::string_view label, std::int64_t amount,
                            std::int64_t walletAfter) {
  auto root = frobbit::frobbitsEvaluationRootPath();
  if (!root) return fail(root.error());
  const std::string line = std::string(operatorName) + "\t" + std::string(label) + "\t" + std::to_string(amount) +
                           "\t" + std::to_string(walletAfter) + "\n";
  return corvane::files::lockedAppend(corvane::paths::join(root.value(), "spend.log"), line);
}

}  // namespace frobbits
