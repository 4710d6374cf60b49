#pragma once
// Frobbits.Memory.Service: the read side of the durable memory. A query asks the repository,
// the evidence ledgers and the design notebook for candidates, in that order, and drops repeated
// ones; the query report prints them all, and a pack keeps the most trusted few for a prompt.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ring/memory/types.hpp"

namespace frobbits::memory {

// The three gatherers; tests put their own in place.
struct MemoryGatherers {
  std::function<std::vector<ring::MemoryCandidate>(const ring::MemoryQuery&)> repository;
  std::function<std::vector<ring::MemoryCandidate>(const ring::MemoryQuery&)> evidence;
  std::function<std::vector<ring::MemoryCandidate>(const ring::MemoryQuery&)> notebook;
};
const MemoryGatherers& defaultMemoryGatherers();

// The repository when SourceRepository is asked, the evidence once when any other class is,
// the notebook when SourceAcceleratePlan is; repeats dropped, gathering order kept.
std::vector<ring::MemoryCandidate> queryMemory(const ring::MemoryQuery& query,
                                               const MemoryGatherers& gatherers = defaultMemoryGatherers());
// The first candidate of every (source key, content hash).
std::vector<ring::MemoryCandidate> dedupeCandidates(const std::vector<ring::MemoryCandidate>& candidates);
// Compile-confirmed 0, landed 1, proposed 2, superseded 3.
int trustRank(const ring::MemoryCandidate& candidate);
// The candidates by rank (ties in gathering order), the first `limit` as items with their
// content cut to 2000 characters; no unresolved names or follow-ups, not provenance-free.
ring::MemoryPack selectMemoryPack(const std::vector<ring::MemoryCandidate>& candidates, std::int64_t limit);
// "CANDIDATE:", "RELEVANCE-HINT: <hint>", the whole item block and an empty line.
std::string renderCandidate(const ring::MemoryCandidate& candidate);
// "memory-query: ok", the count, the query block, an empty line, "CANDIDATES:", an empty line,
// then every candidate followed by an empty line.
std::string renderQueryResponse(const ring::MemoryQuery& query, const std::vector<ring::MemoryCandidate>& candidates);

}  // namespace frobbits::memory
