#pragma once
// Frobbits.Catalog.Seeds: the two question sets of the seed benchmark, compiled in: twenty
// level-1 questions with one short answer each, and six level-2 scenarios scored by phrase
// lists. Every count the system shows is the length of one of these lists.
#include <vector>

#include "frobbits/types.hpp"

namespace frobbits::catalog {

// Numbered 1 to 20 by position; run, listed and reported in this order.
const std::vector<SeedQuestion>& seedLevel1();
// Numbered 1 to 6 by position; three phrases in each of the three lists of every scenario.
const std::vector<SeedScenario>& seedLevel2();

}  // namespace frobbits::catalog
