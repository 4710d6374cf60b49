#pragma once
// Frobbits.Memory.Evidence: memory candidates from the rows of other subsystems' ledgers (plan
// versions with their stages, ring-study rows, closed-loop attempts and their transcripts),
// and the test whether a candidate matches the words of a memory query.
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace frobbits::memory
