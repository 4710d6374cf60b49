#pragma once
// Frobbits.Catalog.Render: the fixed texts that describe the frobbits world to a person.
#include <string>

#include "frobbits/types.hpp"

namespace frobbits::catalog {

// The frobbits router's usage text: twenty lines, each ended by a line feed.
std::string helpText();
// The answer of `vadire-bounties`: five lines of how bounties run, then one line per bounty;
// every line ended by a line feed.
std::string vadireBountiesText();
// One agent entry of seven lines, each ended by a line feed: name and rank, wallet,
// reliability, record, skills, tools, context.
std::string renderOperator(const FrobbitOperator& op);
// "seed-agents:" and the entry of every seed agent, each followed by an empty line.
std::string rosterText();

}  // namespace frobbits::catalog
