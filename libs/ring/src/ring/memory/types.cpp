#include "ring/memory/types.hpp"

#include "corvane/core/textread.hpp"

namespace ring {

MemoryQuery defaultMemoryQuery(std::string objective) {
  return MemoryQuery{
      .queryObjective = std::move(objective),
      .querySourceClasses = {SourceClass::SourceRepository, SourceClass::SourceRepairSummary,
                             SourceClass::SourceClosedLoopAttempt},
      .queryMaxCandidates = 8,
  };
}

MemoryPack emptyMemoryPack() { return MemoryPack{.packProvenanceFree = true}; }

// A class name reads back through the text-form reader: the whole text is one enumerator
// name, alone or in balanced parentheses, with white space around it.
std::optional<SourceClass> readSourceClass(std::string_view text) {
  return corvane::textform::readWhole<SourceClass>(text);
}

std::optional<TrustClass> readTrustClass(std::string_view text) {
  return corvane::textform::readWhole<TrustClass>(text);
}

}  // namespace ring
