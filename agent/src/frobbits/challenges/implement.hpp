#pragma once
// Frobbits.Challenges.Implement: continuing a bounty's accepted firm workflow through the
// implementation loop against a compile target, then settling it. `challenge-accelerate-implement`,
// the realization of coding bounty jobs and the firm academy run all run it. It never plans.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/compile_target.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::challenges {

// One advance of a workflow on a target; gives the continuation text. Its writes stand
// whatever the settlement makes of them.
using WorkflowContinuation = std::function<std::string(const CompileTarget& target, const std::string& workflowId)>;
// The advance the command runs.
const WorkflowContinuation& workflowContinuation();

// The workflow (an id beginning "workflow-") or the bounty (resolved through the manager's
// firm), the managing operator and the target; the whole report.
std::string challengeAccelerateImplement(const std::string& workflowOrBountyId, const std::string& manager,
                                         const CompileTarget& target);
// The same with the advance given.
std::string challengeAccelerateImplementWith(const std::string& workflowOrBountyId, const std::string& manager,
                                             const CompileTarget& target, const WorkflowContinuation& advance);

// The workflow of that id whatever its state, or the live "bounty" workflow of the manager's
// firm for that bounty id.
corvane::Result<workflow::AccelerateWorkflow> resolveImplementationWorkflow(const std::string& idOrBounty,
                                                                            const std::string& manager);
// Reads the workflow back after advancing, settles a completed one (or records the attempt of
// an unfinished one) and renders the report around the continuation text.
std::string settleWorkflowBounty(const workflow::AccelerateWorkflow& workflow, const std::string& continuation);
// "<placement>; reward=<reward>".
std::string renderSettlement(std::string_view placement, std::int64_t reward);
// The last non-empty stage evidence reference, or "none".
std::string latestEvidence(const std::vector<workflow::WorkflowStage>& stages);

}  // namespace frobbits::challenges
