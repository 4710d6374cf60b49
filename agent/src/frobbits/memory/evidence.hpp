#pragma once
// Frobbits.Memory.Evidence: memory candidates from the rows of other subsystems' ledgers (plan
// versions with their stages, ring-study rows, closed-loop attempts and their transcripts),
// and the test whether a candidate matches the words of a memory query.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/academy/experience.hpp"
#include "frobbits/memory/writeback.hpp"

#include "frobbits/academy/closed_loop/ledger.hpp"
#include "frobbits/academy/ring_ledger.hpp"
#include "frobbits/notebook.hpp"
#include "frobbits/workflow/types.hpp"
#include "ring/memory/types.hpp"

namespace frobbits::memory {

// The first 3200 characters of the evidence file the reference names, below the evidence
// folder; the reference itself without a configuration, without such a file, or when the
// reference would leave the folder (absolute, a ".." component, or a link out of it). Never
// creates the folder.
std::string readEvidenceExcerpt(const std::string& reference);

// One plan version with one line per own stage; confirmed when it has own stages and all are
// verified.
ring::MemoryCandidate planCandidate(const workflow::WorkflowPlan& plan, const std::vector<workflow::WorkflowStage>& stages);
ring::MemoryCandidate ringStudyCandidate(const academy::RingStudyRow& row);
// The attempt's transcript, read through readEvidenceExcerpt.
ring::MemoryCandidate transcriptCandidate(const academy::ClosedLoopAttempt& attempt);
ring::MemoryCandidate closedLoopCandidate(const academy::ClosedLoopAttempt& attempt);

// The notebook's folding and word rule, under the names the evidence matching uses.
inline char32_t lower(char32_t c) { return frobbits::lower(c); }
// Whether the needle occurs as a contiguous run in the haystack.
bool memoryIsInfixOf(std::string_view needle, std::string_view haystack);
// No query words, or one of them in "<key> <summary> <hint> <content>" folded.
bool matchesQuery(std::string_view queryText, const ring::MemoryCandidate& candidate);
// The same test with the query's words (queryWords) taken once.
bool matchesQueryWords(const std::vector<std::string>& words, const ring::MemoryCandidate& candidate);

// --- gathering ---
// The stores the gathering reads, each through its owner's reader, and the transcript builder
// (the one step that reads evidence files); tests put fixed rows and failures in their place.
struct EvidenceReaders {
  std::function<corvane::Result<std::vector<academy::ClosedLoopAttempt>>()> closedLoopAttempts;
  std::function<corvane::Result<std::vector<academy::RingStudyRow>>()> ringStudyRows;
  std::function<corvane::Result<std::vector<StoredRepair>>()> repairMemories;
  std::function<corvane::Result<std::vector<academy::AcademyExperience>>()> academyExperience;
  std::function<std::vector<ring::MemoryCandidate>()> museum;
  // The scrapheap's stored fragments, each already as its candidate.
  std::function<corvane::Result<std::vector<ring::MemoryCandidate>>()> scrapFragments;
  std::function<corvane::Result<std::vector<workflow::WorkflowPlan>>()> workflowPlans;
  std::function<corvane::Result<std::vector<workflow::WorkflowStage>>()> workflowStages;
  std::function<ring::MemoryCandidate(const academy::ClosedLoopAttempt&)> transcript;
};
// The owners' readers.
const EvidenceReaders& defaultEvidenceReaders();

// The evidence part of a memory query: every store read, every transcript built when
// transcripts are asked for, then the eight sections (closed-loop attempts, ring studies,
// experience, museum, fragments, repair memories, plans, transcripts) walked in order for the
// requested classes, keeping the candidates that match the query text, at most
// queryMaxCandidates in all.
std::vector<ring::MemoryCandidate> evidenceCandidates(const ring::MemoryQuery& query,
                                                      const EvidenceReaders& readers = defaultEvidenceReaders());

}  // namespace frobbits::memory
