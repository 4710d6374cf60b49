#pragma once
// The value types of the memory layer: where a piece of evidence comes from, how far it is
// confirmed, the reference to it, the query that looks for evidence, the candidates found,
// the items and the pack chosen from them, and the two result records of the memory channel.
// Every type has equality and its text form; the two enumerations read back from their names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/textform.hpp"

namespace ring {

CORVANE_ENUM(SourceClass, SourceRepository, SourceCompilerTranscript, SourceAcademyEvidence, SourceClosedLoopAttempt,
             SourceAcceleratePlan, SourceRepairSummary)

// Declaration order is not an order of trust; code that ranks by trust assigns its own ranks.
CORVANE_ENUM(TrustClass, TrustProposed, TrustLanded, TrustCompileConfirmed, TrustSuperseded)

struct SourceRef {
  SourceClass sourceClass = SourceClass::SourceRepository;
  std::string sourceKey;
  std::string contentHash;
  TrustClass trust = TrustClass::TrustProposed;
  bool operator==(const SourceRef&) const = default;
};
CORVANE_RECORD(SourceRef, sourceClass, sourceKey, contentHash, trust)

struct MemoryQuery {
  std::string queryObjective;
  std::string queryLocalQuestion;
  std::vector<std::string> querySymbols;
  std::vector<std::string> queryModules;
  std::vector<std::string> queryUnresolved;
  std::vector<SourceClass> querySourceClasses;
  std::int64_t queryMaxCandidates = 0;
  bool operator==(const MemoryQuery&) const = default;
};
CORVANE_RECORD(MemoryQuery, queryObjective, queryLocalQuestion, querySymbols, queryModules, queryUnresolved,
               querySourceClasses, queryMaxCandidates)

struct MemoryCandidate {
  SourceRef candidateRef;
  std::string candidateSummary;
  std::string candidateContent;
  std::string candidateRelevanceHint;
  bool operator==(const MemoryCandidate&) const = default;
};
CORVANE_RECORD(MemoryCandidate, candidateRef, candidateSummary, candidateContent, candidateRelevanceHint)

// A candidate taken into a pack; it carries no relevance hint.
struct MemoryItem {
  SourceRef itemRef;
  std::string itemSummary;
  std::string itemContent;
  bool operator==(const MemoryItem&) const = default;
};
CORVANE_RECORD(MemoryItem, itemRef, itemSummary, itemContent)

struct MemoryPack {
  std::vector<MemoryItem> packItems;
  std::vector<std::string> packUnresolved;
  std::vector<MemoryQuery> packFollowUpQueries;
  bool packProvenanceFree = false;
  bool operator==(const MemoryPack&) const = default;
};
CORVANE_RECORD(MemoryPack, packItems, packUnresolved, packFollowUpQueries, packProvenanceFree)

struct RetrievalSignal {
  std::vector<std::string> signalDiscovered;
  std::vector<std::string> signalUnresolved;
  std::vector<MemoryQuery> signalSuggestedQueries;
  bool operator==(const RetrievalSignal&) const = default;
};
CORVANE_RECORD(RetrievalSignal, signalDiscovered, signalUnresolved, signalSuggestedQueries)

struct EvidenceResult {
  std::string evidenceConclusions;
  std::vector<SourceRef> evidenceReferences;
  std::vector<std::string> evidenceConflicts;
  std::vector<std::string> evidenceFollowUp;
  bool evidenceProvenanceFree = false;
  bool operator==(const EvidenceResult&) const = default;
};
CORVANE_RECORD(EvidenceResult, evidenceConclusions, evidenceReferences, evidenceConflicts, evidenceFollowUp,
               evidenceProvenanceFree)

// The query for an objective with the default classes (repository, repair summaries,
// closed-loop attempts, in that order) and at most 8 candidates.
MemoryQuery defaultMemoryQuery(std::string objective);
// No items, names or follow-up queries, and provenance-free.
MemoryPack emptyMemoryPack();

// The value a text names: the name exactly, letter case included, with any white space around
// it and any number of balanced parentheses (white space allowed inside them).
std::optional<SourceClass> readSourceClass(std::string_view text);
std::optional<TrustClass> readTrustClass(std::string_view text);

}  // namespace ring
