#pragma once
// Frobbits.Drills.Expanded: the eighteen staged compile drills that extend the six base drills
// of the drill catalogue to twenty-four over stages 1 to 7. Pure data; every user reaches them
// through the catalogue (Frobbits.Drills.Data).
#include <cstdint>
#include <string>
#include <vector>

#include "frobbits/types.hpp"

namespace frobbits::drills {

// The drill whose broken code is the source lines, each followed by one line feed; every other
// argument is stored as given.
CompileDrill drill(std::string id, std::int64_t stage, std::string title, std::string diagnostic,
                   const std::vector<std::string>& sourceLines, std::vector<std::string> expectedSignals,
                   std::vector<std::string> antiSignals);

const std::vector<CompileDrill>& expandedCompileDrills();

}  // namespace frobbits::drills
