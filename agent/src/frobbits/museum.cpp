#include "frobbits/museum.hpp"

namespace frobbits {

// The museum's exhibits are not part of this build yet: no candidates.
std::vector<ring::MemoryCandidate> museumCandidates() { return {}; }

}  // namespace frobbits
