#pragma once
// Frobbits.Memory.Routes: the memory commands of the worker router. Each handler takes the
// words after its command word and returns its whole report.
#include <string>
#include <vector>

namespace frobbits::memory {

// `memory-write-repair <error-class> <outcome> <evidence-ref> <context> <change>`: records a
// compile-confirmed repair ("memory-write-repair: ok", also when it was stored already).
std::string memoryWriteRepairRoute(const std::vector<std::string>& words);

}  // namespace frobbits::memory
