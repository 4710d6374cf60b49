#pragma once
// Frobbits.Memory.Writeback: the repair memory, the append-only ledger
// "memory/repair-summaries.tsv" of compiler-error repairs that a build has confirmed. The
// compile-repair loop writes each confirmed repair back through `memory-write-repair`; memory
// queries read the rows back as candidates of class SourceRepairSummary.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "ring/memory/types.hpp"

namespace frobbits::memory {

struct RepairMemory {
  std::string repairErrorClass;
  std::string repairContext;
  std::string repairChange;
  std::string repairOutcome;
  std::string repairEvidenceRef;
  bool operator==(const RepairMemory&) const = default;
};
CORVANE_RECORD(RepairMemory, repairErrorClass, repairContext, repairChange, repairOutcome, repairEvidenceRef)

// A row as read back: its stamp and its memory.
using StoredRepair = std::pair<std::string, RepairMemory>;

// The stored lengths, in code points.
inline constexpr std::size_t kStoredContextLength = 2400;
inline constexpr std::size_t kStoredChangeLength = 4000;

// The eight column names joined by TAB, with the final line feed.
extern const std::string repairHeader;

// <root>/memory/repair-summaries.tsv, or the root's message. Creates nothing.
corvane::Result<std::string> memoryStorePath();
// TAB, CR and LF become blanks.
std::string safeField(std::string_view text);
// stamp, error class, outcome, evidence, context hash, change hash, context (first 2400),
// change (first 4000), joined by TAB, with a line feed. The hashes cover the full raw texts.
std::string renderRepairRow(const RepairMemory& memory, std::string_view stamp);
// A line of exactly eight fields gives its stamp and memory; anything else gives nothing.
std::optional<StoredRepair> parseRepairRow(std::string_view line);
// Every readable row after the first line, in file order; no file gives no rows.
std::vector<StoredRepair> readRepairMemoriesAt(const std::string& path);
corvane::Result<std::vector<StoredRepair>> readRepairMemories();
// error class | evidence | digest of the context | digest of the change.
std::string repairIdentity(const RepairMemory& memory);
// Checks the memory, then appends its row unless a row with the same identity is stored.
corvane::Result<void> recordCompileConfirmedRepair(const RepairMemory& memory);
ring::MemoryCandidate repairMemoryCandidate(const RepairMemory& memory, std::string_view stamp);

}  // namespace frobbits::memory
