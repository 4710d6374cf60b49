#pragma once
// Frobbits.Academy.RingLedger: one row of "ring-studies.tsv", one repetition of a controlled
// ring study: the agent, the target, the policy it ran under, the ring settings and the score.
#include <cstdint>
#include <string>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"

namespace frobbits::academy {

struct RingStudyRow {
  std::string ringRowStudy;
  std::string ringRowAgent;
  std::string ringRowTarget;
  std::string ringRowPolicy;
  std::int64_t ringRowDepth = 0;
  std::int64_t ringRowIterationMax = 0;
  std::int64_t ringRowRepetition = 0;
  std::int64_t ringRowProviderCalls = 0;
  std::int64_t ringRowAssessorCalls = 0;
  std::int64_t ringRowScore = 0;
  bool ringRowPassed = false;
  std::string ringRowMode;
  std::string ringRowEvidenceHash;
  std::string ringRowStamp;
};
CORVANE_RECORD(RingStudyRow, ringRowStudy, ringRowAgent, ringRowTarget, ringRowPolicy, ringRowDepth,
               ringRowIterationMax, ringRowRepetition, ringRowProviderCalls, ringRowAssessorCalls, ringRowScore,
               ringRowPassed, ringRowMode, ringRowEvidenceHash, ringRowStamp)

// Every row of "ring-studies.tsv" in file order; a missing file gives none and is not created.
corvane::Result<std::vector<RingStudyRow>> readRingStudyRows();

}  // namespace frobbits::academy
