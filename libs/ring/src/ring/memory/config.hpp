#pragma once
// The retrieval policy of the durable memory. It steers nothing: memory queries carry their
// own classes and limits. Its one use is the fingerprint, which the ring study stores as the
// policy it ran under, so changing the default changes those stored texts.
#include <cstdint>
#include <string>
#include <vector>

#include "corvane/core/textform.hpp"
#include "ring/memory/types.hpp"

namespace ring {

struct RetrievalConfig {
  bool retrievalEnabled = false;
  std::vector<SourceClass> retrievalSourceClasses;
  std::int64_t retrievalQueryLimit = 0;
  std::int64_t retrievalCandidateLimit = 0;
  std::int64_t retrievalPackLimit = 0;
  std::int64_t retrievalRefinementDepth = 0;
  std::string retrievalRankingPolicy;
};
CORVANE_RECORD(RetrievalConfig, retrievalEnabled, retrievalSourceClasses, retrievalQueryLimit,
               retrievalCandidateLimit, retrievalPackLimit, retrievalRefinementDepth, retrievalRankingPolicy)

// Switched on, all six classes (repository, compiler transcripts, repair summaries,
// closed-loop attempts, academy evidence, plans), limits 2, 12, 6 and 1, trust then relevance.
const RetrievalConfig& defaultRetrievalConfig();

// One line: the flag, the four limits, the ranking name as stored, then the class names, one
// blank between parts (an empty class list still leaves its separator).
std::string retrievalPolicyFingerprint(const RetrievalConfig& config);

}  // namespace ring
