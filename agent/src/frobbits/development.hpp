#pragma once
// Frobbits.Development: the development job commands. The state view prints a job's ten-line
// state with its block kind, the one word that says from the workboard row alone why a job is
// stuck; it reads the workboard and writes nothing.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/compile_target.hpp"
#include "frobbits/development/workflow.hpp"
#include "frobbits/types.hpp"

namespace frobbits::development {

// "none", "provider-capacity", "context-required", "policy-boundary", "capability-or-context",
// "bounded-implementation-exhausted" or "bounded-repair-exhausted"; the first matching rule
// decides and every marker is case-sensitive.
std::string developmentBlockKind(const WorkboardRow& row);
// The ten lines of a job's state, each ended by a line feed.
std::string renderDevelopmentState(const WorkboardRow& row);
// The state of the first row of the job, or why there is none.
std::string developmentStateRoute(std::string_view jobId);

// The workflow continuation the commands run; tests hand in fixed reports.
struct DevelopmentServices {
  std::function<std::string(const CompileTarget&, const std::string& workflowId)> continueWorkflow;
};
DevelopmentServices realDevelopmentServices();

// The five usage lines of the development commands.
std::string developmentUsage();
// The job a development submit admits: budget from the target's attempts, rank and deliverable
// by intent, the one skill "haskell", reward 0, risk 10.
WorldJob developmentJob(const CompileTarget& target, DevelopmentIntent intent, const std::string& jobId,
                        const std::string& title);
// An operator other than "" or "unassigned" holds the row.
bool assignedOperator(const WorkboardRow& row);
// Blocks the job for want of an operator (row and event share one stamp); the error to report.
std::string persistCapabilityBlock(const std::string& jobId);
// The operator holding the job, assigning one when none does; the block text otherwise.
corvane::Result<std::string> ensureDevelopmentAssignment(const std::string& jobId);
// A submit of a job that is already completed.
std::string resumeCompleted(DevelopmentIntent intent, const WorkboardRow& row, const DevelopmentServices& services);

std::string developmentSubmitRoute(const std::vector<std::string>& words,
                                   const DevelopmentServices& services = realDevelopmentServices());
std::string developmentContinueRoute(const std::string& jobId,
                                     const DevelopmentServices& services = realDevelopmentServices());

}  // namespace frobbits::development
