/*
 * Holds the one default retrieval policy and flattens a policy to a single comparable line, whose
 * class names come from the same renderer that the memory query block uses.
 */
#include "ring/memory/config.hpp"

#include "ring/memory/render.hpp"

namespace ring {

const RetrievalConfig& defaultRetrievalConfig() {
  // Built on the first call and shared by later ones. The values are positional, so they must keep
  // the field order of RetrievalConfig; two swapped limits would still compile.
  static const RetrievalConfig config{
      true,
      {SourceClass::SourceRepository, SourceClass::SourceCompilerTranscript, SourceClass::SourceRepairSummary,
       SourceClass::SourceClosedLoopAttempt, SourceClass::SourceAcademyEvidence, SourceClass::SourceAcceleratePlan},
      2,
      12,
      6,
      1,
      "trust-then-relevance"};
  return config;
}

std::string retrievalPolicyFingerprint(const RetrievalConfig& config) {
  using corvane::textform::show;
  std::string out = show(config.retrievalEnabled);
  for (const auto limit : {config.retrievalQueryLimit, config.retrievalCandidateLimit, config.retrievalPackLimit,
                           config.retrievalRefinementDepth})
    out.append(" ").append(std::to_string(limit));
  out.append(" ").append(config.retrievalRankingPolicy).append(" ");
  return out.append(sourceClassNames(config.retrievalSourceClasses));
}

}  // namespace ring
