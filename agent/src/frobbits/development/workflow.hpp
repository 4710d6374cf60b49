#pragma once
// Frobbits.Development.Workflow: the one-stage firm workflow that carries a development job.
// The job's intent shapes the stage: an implementation must land and then build clean, a repair
// may end on a clean build or a precise block. The workflow is of source kind "development",
// its source id the job id, under the manager of the assigned operator's firm.
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "frobbits/compile_target.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::development {

CORVANE_ENUM(DevelopmentIntent, DevelopmentImplementation, DevelopmentRepair)

// "implementation" / "repair".
std::string developmentIntentName(DevelopmentIntent intent);
// "implementation" / "repair-or-verify": the class that tells a stored workflow's intent.
std::string developmentStageClass(DevelopmentIntent intent);
std::vector<std::string> developmentCapabilities(DevelopmentIntent intent);
std::string developmentExpectedOutput(DevelopmentIntent intent);
std::string developmentAcceptance(DevelopmentIntent intent);

// The title of the job in the merged job list, or "restore the current submission to a clean
// Veyrin vaziroz" when no job has the id.
std::string developmentObjective(std::string_view jobId);
// Reshapes the single stage of a fresh development workflow for the intent and stores it;
// anything but exactly one stage is refused, with nothing written.
corvane::Result<void> configureDevelopmentStage(DevelopmentIntent intent, const workflow::AccelerateWorkflow& workflow);
// A new development workflow for the job, shaped and linked to the job; gives its id.
corvane::Result<std::string> createDevelopmentWorkflow(const CompileTarget& target, std::string_view jobId,
                                                       std::string_view operatorName, DevelopmentIntent intent);
// The intent of a stored development workflow, read from its first stage's class.
corvane::Result<DevelopmentIntent> developmentWorkflowIntent(const workflow::AccelerateWorkflow& workflow);
// The job's active development workflow of this intent, linked to the job again, or a new one
// when it has none; an active workflow of the other intent is refused.
corvane::Result<std::string> ensureDevelopmentWorkflow(const CompileTarget& target, std::string_view jobId,
                                                       std::string_view operatorName, DevelopmentIntent intent);

}  // namespace frobbits::development
