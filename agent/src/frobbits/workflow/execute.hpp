#pragma once
// Frobbits.Workflow.Execute: one advancement round moves a firm workflow by at most one stage
// (mirror linked jobs, align with the accelerator, open stages, store them, pick the stage the
// authority allows, choose and pay an operator, run the stage and record its outcome); the
// bounded continuation repeats rounds until the workflow settles, waits for a linked job or
// uses up a budget fixed by the size of its plan. Every answer is one report text.
#include <string>
#include <tuple>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/compile_target.hpp"
#include "frobbits/types.hpp"
#include "frobbits/workflow/execute/runners.hpp"
#include "frobbits/workflow/match.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow {

// The line a round reports for a stage that mirrors a workboard job; the continuation stops on it.
inline constexpr std::string_view kAwaitingQuarnJob = "awaiting linked Quarn workboard job:";

std::string advanceWorkflow(const CompileTarget& target, const std::string& workflowId,
                            const StageRunners& runners = {});
std::string advanceAvailable(const CompileTarget& target, const AccelerateWorkflow& workflow,
                             const std::vector<WorkflowStage>& stages, const StageRunners& runners = {});
// Stores the assignment (workflow running, stage assigned, one transition); every write is
// attempted and the first failure comes back.
corvane::Result<std::tuple<AccelerateWorkflow, std::vector<WorkflowStage>, WorkflowStage>> assignStage(
    const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages, const WorkflowStage& stage,
    const WorkflowSelection& selection);
std::string executeAssigned(const CompileTarget& target, const Firm& firm, const AccelerateWorkflow& workflow,
                            const std::vector<WorkflowStage>& stages, const WorkflowStage& stage,
                            const WorkflowSelection& selection, const StageRunners& runners = {});

// The job a "quarn-work" stage mirrors: its scope without an exact "workboard:" prefix.
std::string quarnJobOfStage(const WorkflowStage& stage);

std::string continueWorkflow(const CompileTarget& target, const std::string& workflowId,
                             const StageRunners& runners = {});

}  // namespace frobbits::workflow
