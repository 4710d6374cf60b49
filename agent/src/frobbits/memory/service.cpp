/*
 * Gathers memory candidates from the sources a query asks for and prepares them for output. The
 * gatherers' lists are joined in a fixed order and stripped of repeats; the result is either
 * printed in full or ranked by trust and cut down to a pack. The joining order matters twice,
 * since the first of two equal candidates survives and ties in rank keep their place. The
 * gatherers are passed in as functions, so the merging does not depend on where candidates come
 * from.
 */
#include "frobbits/memory/service.hpp"

#include <algorithm>
#include <set>

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbits/memory/evidence.hpp"
#include "frobbits/memory/repository.hpp"
#include "frobbits/notebook.hpp"
#include "ring/memory/render.hpp"

namespace frobbits::memory {
namespace {

// Applies to pack items only; the query report prints the content whole.
constexpr std::size_t kPackContentLimit = 2000;

bool has(const ring::MemoryQuery& query, ring::SourceClass c) {
  return std::find(query.querySourceClasses.begin(), query.querySourceClasses.end(), c) !=
         query.querySourceClasses.end();
}

}  // namespace

const MemoryGatherers& defaultMemoryGatherers() {
  // Built once, on the first call, and alive until the program ends, so the returned reference can
  // serve as a default argument.
  static const MemoryGatherers gatherers{
      repositoryCandidates, [](const ring::MemoryQuery& q) { return evidenceCandidates(q); }, notebookCandidates};
  return gatherers;
}

std::vector<ring::MemoryCandidate> queryMemory(const ring::MemoryQuery& query, const MemoryGatherers& gatherers) {
  using ring::SourceClass;
  std::vector<ring::MemoryCandidate> all;
  const auto add = [&](std::vector<ring::MemoryCandidate> more) {
    all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };
  if (has(query, SourceClass::SourceRepository)) add(gatherers.repository(query));
  // Five classes share one gatherer, so they are folded into one flag; a call for each class would
  // gather the same evidence again. SourceAcceleratePlan leads to both this gatherer and the
  // notebook.
  const bool evidence = has(query, SourceClass::SourceCompilerTranscript) ||
                        has(query, SourceClass::SourceAcademyEvidence) ||
                        has(query, SourceClass::SourceClosedLoopAttempt) ||
                        has(query, SourceClass::SourceAcceleratePlan) || has(query, SourceClass::SourceRepairSummary);
  if (evidence) add(gatherers.evidence(query));
  if (has(query, SourceClass::SourceAcceleratePlan)) add(gatherers.notebook(query));
  // No overall limit is applied here, so the list can be longer than queryMaxCandidates.
  return dedupeCandidates(all);
}

std::vector<ring::MemoryCandidate> dedupeCandidates(const std::vector<ring::MemoryCandidate>& candidates) {
  // The views borrow from candidates, which outlives the set. Two excerpts under one key with
  // different hashes are both kept.
  std::set<std::pair<std::string_view, std::string_view>> seen;
  std::vector<ring::MemoryCandidate> kept;
  for (const auto& c : candidates)
    if (seen.insert({c.candidateRef.sourceKey, c.candidateRef.contentHash}).second) kept.push_back(c);
  return kept;
}

// A lower rank is better, as selectMemoryPack sorts upwards. The switch has no default, so a
// compiler can warn when a new trust class is not handled.
int trustRank(const ring::MemoryCandidate& candidate) {
  switch (candidate.candidateRef.trust) {
    case ring::TrustClass::TrustCompileConfirmed:
      return 0;
    case ring::TrustClass::TrustLanded:
      return 1;
    case ring::TrustClass::TrustProposed:
      return 2;
    case ring::TrustClass::TrustSuperseded:
      break;
  }
  return 3;
}

ring::MemoryPack selectMemoryPack(const std::vector<ring::MemoryCandidate>& candidates, std::int64_t limit) {
  ring::MemoryPack pack;
  // Must come before the resize below, where a negative limit cast to an unsigned size would
  // become huge.
  if (limit <= 0) return pack;
  // Pointers are sorted so that no candidate is copied for the ranking; they hold because the
  // input list is not changed.
  std::vector<const ring::MemoryCandidate*> ranked;
  for (const auto& c : candidates) ranked.push_back(&c);
  // The sort must be stable to keep gathering order within a rank: ranks 1, 0, 1 with a limit of 2
  // give the second candidate, then the first.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto* a, const auto* b) { return trustRank(*a) < trustRank(*b); });
  if (static_cast<std::int64_t>(ranked.size()) > limit) ranked.resize(static_cast<std::size_t>(limit));
  for (const auto* c : ranked)
    pack.packItems.push_back(ring::MemoryItem{c->candidateRef, c->candidateSummary,
                                              corvane::utf8::take(c->candidateContent, kPackContentLimit)});
  return pack;
}

// Goes through a MemoryItem to reuse the item renderer, and prints the relevance hint separately
// because an item has no place for it here.
std::string renderCandidate(const ring::MemoryCandidate& c) {
  return corvane::joinLines(
      {"CANDIDATE:", "RELEVANCE-HINT: " + c.candidateRelevanceHint,
       ring::renderMemoryItem(ring::MemoryItem{c.candidateRef, c.candidateSummary, c.candidateContent}), ""});
}

std::string renderQueryResponse(const ring::MemoryQuery& query, const std::vector<ring::MemoryCandidate>& candidates) {
  std::vector<std::string> lines = {"memory-query: ok", "candidate-count: " + std::to_string(candidates.size()),
                                    ring::renderMemoryQuery(query), "", "CANDIDATES:", ""};
  for (const auto& c : candidates) lines.push_back(renderCandidate(c));
  return corvane::joinLines(lines);
}

}  // namespace frobbits::memory
