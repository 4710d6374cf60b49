/*
 * Appends powerup purchases to a tab-separated ledger and answers what an operator owns by reading
 * the rows back. Ownership is not kept in memory: each query scans the file. Of the two recording
 * overloads, one takes the ledger's lock and passes it to the other, which does the writing.
 */
#include "frobbits/powerup_inventory.hpp"

#include <stdexcept>

#include "corvane/core/clock.hpp"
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
  if (!root) return root;
  return corvane::paths::join(root.value(), "powerup-inventory.tsv");
}

std::string renderRow(std::string_view operatorName, std::string_view powerupId, std::int64_t cost,
                      std::int64_t secondsSinceEpoch) {
  // Operator and id must stay the first two columns, the ones parseRow takes; cost and stamp are
  // not read back here.
  return std::string(operatorName) + "\t" + std::string(powerupId) + "\t" + std::to_string(cost) + "\t" +
         corvane::clock::formatStamp(secondsSinceEpoch) + "\n";
}

// For callers that do not hold the ledger's lock; it is kept until the append has returned. A
// caller that already holds it passes it to the overload below.
Result<void> recordPowerupPurchase(std::string_view operatorName, const Powerup& powerup) {
  const auto path = powerupInventoryPath();
  if (!path) return fail(path.error());
  auto lock = corvane::files::FileLock::acquire(path.value());
  if (!lock) return fail("powerup inventory not recorded: " + lock.error());
  return recordPowerupPurchase(operatorName, powerup, lock.value());
}

// `held` must be the lock for powerupInventoryPath(). A caller can thus check ownership and record
// the purchase under one hold, with no other purchase in between.
Result<void> recordPowerupPurchase(std::string_view operatorName, const Powerup& powerup,
                                   const corvane::files::FileLock& held) {
  const auto path = powerupInventoryPath();
  if (!path) return fail(path.error());
  // The header goes in only when this row creates the ledger; an existing file, even an empty
  // one, is appended to as it stands.
  auto appended = corvane::files::appendHoldingLock(
      held, path.value(),
      renderRow(operatorName, powerup.powerupId, powerup.powerupCost, corvane::clock::nowSeconds()), inventoryHeader,
      corvane::files::HeaderRule::OnCreate);
  if (!appended) return fail("powerup inventory not recorded: " + appended.error());
  return corvane::success();
}

std::optional<std::pair<std::string, std::string>> parseRow(std::string_view line) {
  auto fields = workboard::splitTabs(line);
  // Cells after the second are ignored. A first cell of "operator" marks a row to skip, so that
  // word cannot serve as an operator's name.
  if (fields.size() < 2 || fields[0] == "operator") return std::nullopt;
  return std::pair{std::move(fields[0]), std::move(fields[1])};
}

Result<std::vector<std::string>> ownedPowerups(std::string_view operatorName) {
  const auto path = powerupInventoryPath();
  if (!path) return fail(path.error());
  // No ledger means no purchases: an empty list and a success, unlike a path that cannot be
  // resolved.
  if (!corvane::files::isFile(path.value())) return std::vector<std::string>{};
  const auto text = workboard::readFileStrict(path.value());
  std::vector<std::string> owned;
  // Names are compared exactly, case included. Ids come in file order and repeats are kept, so a
  // powerup recorded twice is listed twice.
  for (const auto line : corvane::lineFeedLines(text))
    if (auto row = parseRow(line); row && row->first == operatorName) owned.push_back(std::move(row->second));
  return owned;
}

Result<bool> hasPowerup(std::string_view operatorName, std::string_view powerupId) {
  const auto owned = ownedPowerups(operatorName);
  // A failure is passed on and not turned into false, so the caller can tell "not owned" from
  // "could not find out".
  if (!owned) return fail(owned.error());
  for (const auto& id : owned.value())
    if (id == powerupId) return true;
  return false;
}

std::string powerupInventoryRoute(std::string_view operatorName) {
  const auto owned = ownedPowerups(operatorName);
  if (!owned) return "powerup-inventory: unavailable\nerror: " + owned.error();
  std::string report = "powerup-inventory:\noperator: " + std::string(operatorName) + "\n";
  // An operator without purchases gets just the two heading lines.
  for (const auto& id : owned.value()) report += "owned: " + id + "\n";
  return report;
}

}  // namespace frobbits
