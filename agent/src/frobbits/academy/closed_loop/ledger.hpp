#pragma once
// Frobbits.Academy.ClosedLoop.Ledger: one row of "academy-closed-loop-attempts.tsv", the history
// of the closed-loop exams: the drill an exam ran for an agent, and how it ended.
#include <cstdint>
#include <string>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"

namespace frobbits::academy {

struct ClosedLoopAttempt {
  std::string closedLoopOperator;
  std::string closedLoopExam;
  std::string closedLoopStatus;  // "passed" or "failed"
  std::string closedLoopDrill;
  std::int64_t closedLoopRepairs = 0;
  std::int64_t closedLoopAttempts = 0;
  std::string closedLoopHeader;
  std::string closedLoopEvidence;  // the transcript, relative to the evidence folder
  std::string closedLoopHash;
  std::string closedLoopStamp;
};
CORVANE_RECORD(ClosedLoopAttempt, closedLoopOperator, closedLoopExam, closedLoopStatus, closedLoopDrill,
               closedLoopRepairs, closedLoopAttempts, closedLoopHeader, closedLoopEvidence, closedLoopHash,
               closedLoopStamp)

// Every row of the ledger in file order; a missing file gives none and is not created.
corvane::Result<std::vector<ClosedLoopAttempt>> readClosedLoopAttempts();

}  // namespace frobbits::academy
