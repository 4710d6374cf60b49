#include "frobbits/memory/writeback.hpp"

#include <stdexcept>

#include "corvane/core/clock.hpp"
#include "corvane/core/digest.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::memory {

namespace {

constexpr std::string_view kConfirmed = "compile-confirmed";

RepairMemory memoryOfFields(const std::vector<std::string>& f) {
  return RepairMemory{.repairErrorClass = f[1],
                      .repairContext = f[6],
                      .repairChange = f[7],
                      .repairOutcome = f[2],
                      .repairEvidenceRef = f[3]};
}

// The ledger's whole text, or the empty text when there is none. A ledger that exists but
// cannot be read ends the command: it is a file-system failure, not an expected outcome.
std::string ledgerText(const std::string& path) {
  if (!corvane::files::isFile(path)) return {};
  auto text = corvane::files::readText(path);
  if (!text) throw std::runtime_error(text.error());
  return std::move(text.value());
}

// Calls `visit` with each readable row after the first line until it returns false (CRLF line
// ends read as LF).
template <class Visit>
void forEachRow(std::string_view text, Visit visit) {
  std::size_t start = text.find('\n');
  if (start == std::string_view::npos) return;
  ++start;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (auto row = parseRepairRow(line); row && !visit(*row)) return;
    start = end + 1;
  }
}

}  // namespace

const std::string repairHeader = "stamp\terror-class\toutcome\tevidence-ref\tcontext-hash\tchange-hash\tcontext\tchange\n";

corvane::Result<std::string> memoryStorePath() {
  return frobbit::frobbitsRootEntry("memory/repair-summaries.tsv");
}

std::string safeField(std::string_view text) { return workflow::store::workflowField(text); }

std::string renderRepairRow(const RepairMemory& memory, std::string_view stamp) {
  std::string row(stamp);
  for (const std::string& column :
       {safeField(memory.repairErrorClass), safeField(memory.repairOutcome), safeField(memory.repairEvidenceRef),
        corvane::contentDigest(memory.repairContext), corvane::contentDigest(memory.repairChange),
        safeField(corvane::utf8::take(memory.repairContext, kStoredContextLength)),
        safeField(corvane::utf8::take(memory.repairChange, kStoredChangeLength))}) {
    row += '\t';
    row += column;
  }
  row += '\n';
  return row;
}

std::optional<StoredRepair> parseRepairRow(std::string_view line) {
  const auto fields = workflow::store::splitOn('\t', line);
  if (fields.size() != 8) return std::nullopt;
  return StoredRepair{fields[0], memoryOfFields(fields)};
}

std::vector<StoredRepair> readRepairMemoriesAt(const std::string& path) {
  std::vector<StoredRepair> rows;
  forEachRow(ledgerText(path), [&](StoredRepair& row) {
    rows.push_back(std::move(row));
    return true;
  });
  return rows;
}

corvane::Result<std::vector<StoredRepair>> readRepairMemories() {
  auto path = memoryStorePath();
  if (!path) return corvane::fail(path.error());
  return readRepairMemoriesAt(path.value());
}

std::string repairIdentity(const RepairMemory& memory) {
  return memory.repairErrorClass + "|" + memory.repairEvidenceRef + "|" + corvane::contentDigest(memory.repairContext) +
         "|" + corvane::contentDigest(memory.repairChange);
}

corvane::Result<void> recordCompileConfirmedRepair(const RepairMemory& memory) {
  if (memory.repairOutcome != kConfirmed)
    return corvane::fail("trusted repair memory requires compile-confirmed outcome");
  if (memory.repairEvidenceRef.empty()) return corvane::fail("trusted repair memory requires evidence reference");
  if (memory.repairChange.empty()) return corvane::fail("trusted repair memory requires landed change");
  auto path = memoryStorePath();
  if (!path) return corvane::fail(path.error());
  if (auto made = corvane::files::ensureDirectory(corvane::paths::directoryPart(path.value())); !made)
    throw std::runtime_error(made.error());

  // One pass over the stored rows, stopping at the first that holds this repair. A digest holds
  // no "|", so two identities are equal exactly when their "class|evidence" heads and both
  // digests are: the heads are compared first, and a row's texts are hashed only when its head
  // matches. The check and the append are one step under the ledger's lock, so concurrent
  // write-backs of one repair add its row once; the header goes first into a missing or empty
  // ledger, so its first row is never taken for the header.
  const std::string head = memory.repairErrorClass + "|" + memory.repairEvidenceRef;
  const std::string contextDigest = corvane::contentDigest(memory.repairContext);
  const std::string changeDigest = corvane::contentDigest(memory.repairChange);
  const auto notStored = [&](std::string_view contents) {
    bool stored = false;
    forEachRow(contents, [&](const StoredRepair& row) {
      const RepairMemory& m = row.second;
      stored = m.repairErrorClass.size() + 1 + m.repairEvidenceRef.size() == head.size() &&
               m.repairErrorClass + "|" + m.repairEvidenceRef == head &&
               corvane::contentDigest(m.repairContext) == contextDigest &&
               corvane::contentDigest(m.repairChange) == changeDigest;
      return !stored;
    });
    return !stored;
  };
  if (auto appended = corvane::files::lockedAppendIf(path.value(), notStored,
                                                     renderRepairRow(memory, corvane::clock::nowStamp()), repairHeader);
      !appended)
    throw std::runtime_error(appended.error());
  return corvane::success();
}

ring::MemoryCandidate repairMemoryCandidate(const RepairMemory& memory, std::string_view stamp) {
  return ring::MemoryCandidate{
      .candidateRef = ring::SourceRef{.sourceClass = ring::SourceClass::SourceRepairSummary,
                                      .sourceKey = "repair/" + memory.repairEvidenceRef + "/" + std::string(stamp),
                                      .contentHash = corvane::contentDigest(memory.repairContext + memory.repairChange),
                                      .trust = ring::TrustClass::TrustCompileConfirmed},
      .candidateSummary = memory.repairErrorClass + " " + memory.repairOutcome,
      .candidateContent = memory.repairContext + "\nLANDED-CHANGE:\n" + memory.repairChange,
      .candidateRelevanceHint = memory.repairEvidenceRef,
  };
}

}  // namespace frobbits::memory
