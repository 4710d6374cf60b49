#pragma once
// Frobbits.Workflow.Store.History: the two append-only history ledgers of the workflow store,
// "workflow-plans.tsv" (one row per plan version of a workflow) and "workflow-transitions.tsv"
// (one row per change of a stage's state). Rows are added at the end through the locked append
// and never changed. `newTransition` is the one maker of transition ids and stamps.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow::store {

// The header lines, without line ends.
extern const std::string planHeader;
extern const std::string transitionHeader;

// A plan as its 8-field row (versions in decimal) and a line back: exactly 8 fields, both
// versions whole integers; texts taken as they stand.
std::string renderPlan(const WorkflowPlan& plan);
std::optional<WorkflowPlan> parsePlan(std::string_view line);
std::vector<WorkflowPlan> mapMaybePlan(const std::vector<std::string_view>& lines);
corvane::Result<void> recordWorkflowPlan(const WorkflowPlan& plan);
corvane::Result<std::vector<WorkflowPlan>> readWorkflowPlans();

// A transition as its 10-field row and a line back (exactly 10 fields, none checked).
std::string renderTransition(const WorkflowTransition& transition);
std::optional<WorkflowTransition> parseTransition(std::string_view line);
std::vector<WorkflowTransition> mapMaybeTransition(const std::vector<std::string_view>& lines);
corvane::Result<void> recordWorkflowTransition(const WorkflowTransition& transition);
corvane::Result<std::vector<WorkflowTransition>> readWorkflowTransitions();

// A transition of the arguments as given, stamped once from the clock; its id is "transition-"
// and the content digest of workflow id, stage id, from, to, operator, reason and the stamp,
// joined without separators and taken before any sanitising (evidence and revision left out).
// Writes nothing.
WorkflowTransition newTransition(std::string_view workflowId, std::string_view stageId, std::string_view fromState,
                                 std::string_view toState, std::string_view operatorName, std::string_view reason,
                                 std::string_view evidenceRef, std::string_view revision);

}  // namespace frobbits::workflow::store
