#pragma once
// Frobbits.Workboard.RealizePlan: turning one assigned workboard job into work by its kind.
// The operator is the one the job's row names; the kind comes from the job id. An assessment
// job has its subject drill judged by the assessor, a coding bounty job continues the bounty's
// workflow, a compiler job runs the drill its id names once the operator passed the gate, a seed
// job gets a note, and every other job goes to the batch dispatch. Realization writes nothing
// itself: every effect comes from the routine it runs.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/compile_target.hpp"
#include "frobbits/types.hpp"

namespace frobbits::workboard {

// The routines realization runs and the stores it reads for its decisions; the real ones
// unless a caller (a test) passes its own.
struct RealizationRoutines {
  std::function<std::string(const std::string& drillId)> assessDrill;
  std::function<std::string(const std::string& drillId)> drillRunOnly;
  std::function<std::string(const std::string& drillId)> drillFixRun;
  std::function<std::string(const std::string& workflowOrBountyId, const std::string& manager, const CompileTarget&)>
      implementBounty;
  // Admits the operator to compiler work, or gives the reason it does not.
  std::function<corvane::Result<void>(const std::string& operatorName)> compilerGate;
  std::function<corvane::Result<std::optional<CompileTarget>>()> compileTarget;
  // The workflow linked to a job id, or "".
  std::function<std::string(std::string_view jobId)> workflowLink;
  std::function<std::string(const std::vector<WorldJob>&)> dispatch;
};
const RealizationRoutines& realRoutines();

// Hands an assigned job to the realizer of its kind and returns that realizer's report.
std::string realizeAssignedJob(const WorldJob& job);
std::string realizationPlan(const std::string& operatorName, Rank operatorRank, const std::string& kind,
                            const WorldJob& job, const RealizationRoutines& routines = realRoutines());
std::string realizeAssessmentJob(const std::string& operatorName, Rank operatorRank, const WorldJob& job,
                                 const RealizationRoutines& routines = realRoutines());
std::string realizeCodingBountyJob(const std::string& operatorName, Rank operatorRank, const WorldJob& job,
                                   const RealizationRoutines& routines = realRoutines());
std::string realizeCompilerDrillJob(const std::string& operatorName, Rank operatorRank, const WorldJob& job,
                                    const RealizationRoutines& routines = realRoutines());

// What the realize commands and the turn hand a job to; realizeAssignedJob unless a caller
// (a test) passes its own.
using Realizer = std::function<std::string(const WorldJob&)>;

}  // namespace frobbits::workboard
