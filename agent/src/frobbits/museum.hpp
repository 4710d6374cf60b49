#pragma once
// Frobbits.Museum: the curated exhibits of the museum, offered to memory queries as ready
// academy-evidence candidates.
#include <vector>

#include "ring/memory/types.hpp"

namespace frobbits {

// The exhibits as memory candidates, in catalogue order.
std::vector<ring::MemoryCandidate> museumCandidates();

}  // namespace frobbits
