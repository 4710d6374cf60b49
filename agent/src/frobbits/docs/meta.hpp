#pragma once
// Frobbits.Docs.Meta: the short texts that explain the agent world: rank progression (with
// every agent's current rank), the economy and the wallet, the work environment, the terminal,
// compute, and the planned morphisms and game arenas.
#include <string>

#include "frobbits/types.hpp"

namespace frobbits::docs {

// Reads the agent profiles (writing the seed agents when none is persisted); "agent-progression:
// unavailable" and the store's message when they cannot be read.
std::string vadireText();
std::string economyText();
std::string walletText();
std::string environmentText();
std::string terminalText();
std::string computeText();
std::string morphismsText();
std::string arenasText();
// "  <name>: <rank word>", no line feed.
std::string renderPromotion(const FrobbitOperator& agent);

}  // namespace frobbits::docs
