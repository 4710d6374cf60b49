#pragma once
// Frobbits.Workflow.Execute.VerifyStage: a stage whose whole work is one full verification build
// of the repository for its operator. Its output lands as an evaluation record, the stage is
// verified or failed in one stored transition, and the workflow's trusted revision never moves.
#include <string>
#include <vector>

#include "frobbits/compile_target.hpp"
#include "frobbits/workflow/execute/runners.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow {

std::string executeVerificationStage(const CompileTarget& target, const AccelerateWorkflow& workflow,
                                     const std::vector<WorkflowStage>& stages, const WorkflowStage& stage,
                                     const StageRunners& runners = {});

}  // namespace frobbits::workflow
