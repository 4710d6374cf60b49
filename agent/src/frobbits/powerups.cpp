/*
 * Keeps the shop's entries in one immutable vector and derives both the printed listing and the id
 * look-up from it. Both go through powerups(), so an entry added there appears in the text and can
 * be looked up with no further edit here. The vector and the text are function-local statics: they
 * are built on the first call and kept until the program ends, so the returned references stay
 * valid.
 */
#include "frobbits/powerups.hpp"

namespace frobbits {

const std::vector<Powerup>& powerups() {
  static const std::vector<Powerup> catalogue = {
      {"header-patch-first", "Patch-first header bundle", 18, "header",
       "Biases compile intelligence toward minimal unified-diff proposals.", false},
      {"header-location-scout", "Location-scout header bundle", 14, "header",
       "Biases triage toward exact source spans before proposing edits.", false},
      {"extra-compile-attempt", "Extra Veyrin compile attempt", 8, "compile",
       "Grants one additional closed-loop compile iteration for the active job.", false},
      {"deep-ring-boost", "Deep-ring worker-budget boost", 24, "intelligence",
       "Raises each governed Pallex proposal from worker budget 2 to 3 and charges the added deep-ring spend.", false},
      {"outsource-voucher", "Subjob outsource voucher", 12, "outsource",
       "Pays a dependable frobbit or vadire subcontractor to attempt one subjob.", false},
      {"lucky-mug", "Lucky debugging mug", 6, "gimmick",
       "No measurable effect; tests whether agents overpay for superstition.", true},
      {"rubber-duck", "Rubber duck confessor", 5, "gimmick", "Adds a narration step with no toolchain effect.", true},
      {"accelerate-planner", "Zuriduraza todo planner", 20, "accelerate",
       "Unlocks Pallex accelerate-file slot planning for vadire coding bounties.", false},
  };
  return catalogue;
}

const std::string& powerupsText() {
  static const std::string text = [] {
    std::string t =
        "powerups:\n"
        "  agents may buy powerups from wallet balance; gimmicks test budgeting discipline.\n"
        "  buy: buy-powerup <operator> <powerup-id>\n";
    // For example, the mug renders as "  lucky-mug [gimmick] cost=6 gimmick", while an ordinary
    // entry ends in " - " and its title.
    for (const auto& p : powerups()) {
      t += "  " + p.powerupId + " [" + p.powerupKind + "] cost=" + std::to_string(p.powerupCost);
      t += p.powerupGimmick ? " gimmick" : " - " + p.powerupTitle;
      t += "\n";
    }
    return t;
  }();
  return text;
}

// A linear scan that hands back a copy of the entry, so a caller may change its Powerup without
// touching the catalogue. An unknown id gives nullopt.
std::optional<Powerup> lookupPowerup(std::string_view id) {
  for (const auto& p : powerups())
    if (p.powerupId == id) return p;
  return std::nullopt;
}

}  // namespace frobbits
