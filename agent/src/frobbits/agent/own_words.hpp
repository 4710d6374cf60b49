#pragma once
// The agent dispatcher's 27 own words: shape, usage text and binding of each.
#include <span>

#include "frobbits/router/rows.hpp"

namespace frobbits::agent {

std::span<const router::Row> agentOwnRows();

}  // namespace frobbits::agent
