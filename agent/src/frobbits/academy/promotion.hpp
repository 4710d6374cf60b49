#pragma once
// The academy's rank change: every profile of the agent's name takes the new rank, and every
// other field and profile stays as stored. The read, the change and the rewrite of "agents.tsv"
// are one locked update, so a wallet change another command makes meanwhile is kept.
#include <string_view>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits::academy {

// "agent not found: <name>" (nothing written) when no stored profile has the name.
corvane::Result<void> setAgentRank(std::string_view operatorName, Rank rank);

}  // namespace frobbits::academy
