#include "frobbits/memory/routes.hpp"

#include "frobbits/memory/writeback.hpp"

namespace frobbits::memory {

std::string memoryWriteRepairRoute(const std::vector<std::string>& words) {
  if (words.size() != 5)
    return "memory-write-repair expects: <error-class> <outcome> <evidence-ref> <context> <change>";
  const RepairMemory memory{.repairErrorClass = words[0],
                            .repairContext = words[3],
                            .repairChange = words[4],
                            .repairOutcome = words[1],
                            .repairEvidenceRef = words[2]};
  if (auto recorded = recordCompileConfirmedRepair(memory); !recorded)
    return "memory-write-repair failed: " + recorded.error();
  return "memory-write-repair: ok";
}

}  // namespace frobbits::memory
