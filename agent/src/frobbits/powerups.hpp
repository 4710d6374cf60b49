#pragma once
// Frobbits.Powerups: the shop's fixed catalogue of eight powerups, the listing `powerups`
// prints, and the look-up of an entry by its id. Constant data; no file holds it. Two entries
// ("lucky-mug", "rubber-duck") are gimmicks with no effect anywhere, so an agent's spending on
// them shows its budgeting discipline.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frobbits/types.hpp"

namespace frobbits {

// The eight entries in listing order.
const std::vector<Powerup>& powerups();
// The whole report of `powerups` (eleven lines): the title, two fixed lines and one line per
// entry; a gimmick shows " gimmick" in place of its title.
const std::string& powerupsText();
// The entry whose id equals `id` exactly (case-sensitive, nothing trimmed, no prefix match).
std::optional<Powerup> lookupPowerup(std::string_view id);

}  // namespace frobbits
