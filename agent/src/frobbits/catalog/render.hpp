#pragma once
// Frobbits.Catalog.Render: the fixed texts that describe the frobbits world to a person.
#include <string>

namespace frobbits::catalog {

// The frobbits router's usage text: twenty lines, each ended by a line feed.
std::string helpText();
// The answer of `vadire-bounties`: five lines of how bounties run, then one line per bounty;
// every line ended by a line feed.
std::string vadireBountiesText();

}  // namespace frobbits::catalog
