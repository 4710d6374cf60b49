#pragma once
// Frobbits.Workflow.Store.Current: the current state of every firm workflow ("workflows.tsv",
// one row per workflow) and of every stage of every workflow ("workflow-stages.tsv"). Both are
// rewritten whole on every store, each store one read-change-write under the ledger's lock.
// Readers skip empty lines, header lines and rows that do not parse (wrong field count, an
// integer column that is no integer, a state that is no state name); a store does not write
// them back but keeps them in "<ledger>.dropped".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow::store {

// The header lines, without line ends.
extern const std::string workflowHeader;
extern const std::string stageHeader;

// A record as its row (fields in declaration order, TAB-joined, sanitised; integers in decimal,
// states by their ledger names, lists joined by ","), and a line back to a record, or nothing.
std::string renderWorkflow(const AccelerateWorkflow& workflow);
std::optional<AccelerateWorkflow> parseWorkflow(std::string_view line);
std::string renderStage(const WorkflowStage& stage);
std::optional<WorkflowStage> parseStage(std::string_view line);

// The records of the lines that are data rows and parse, in order.
std::vector<AccelerateWorkflow> mapMaybeWorkflow(const std::vector<std::string_view>& lines);
std::vector<WorkflowStage> mapMaybeStage(const std::vector<std::string_view>& lines);

// Every workflow of "workflows.tsv" (created when missing), in file order.
corvane::Result<std::vector<AccelerateWorkflow>> readWorkflows();
// The first workflow in file order with exactly this id; "workflow not found: <id>" when none.
corvane::Result<AccelerateWorkflow> workflowById(std::string_view workflowId);
// Rewrites "workflows.tsv" as the header, the workflow's row, then every other workflow's row
// as read: the most recently stored workflow comes first.
corvane::Result<void> storeWorkflow(const AccelerateWorkflow& workflow);

// Stores a workflow that is new: under its own id when no stored workflow has it, otherwise
// under the first free id of "<id>-2", "<id>-3", ..., chosen and written under the ledger's lock
// so that a second creation in the same second never replaces the first. Gives the workflow as
// stored.
corvane::Result<AccelerateWorkflow> storeNewWorkflow(AccelerateWorkflow workflow);

// Every stage of "workflow-stages.tsv" (created when missing), in file order, all workflows and
// plan versions together.
corvane::Result<std::vector<WorkflowStage>> readWorkflowStages();
// The stages whose workflow id is exactly this one, in file order.
corvane::Result<std::vector<WorkflowStage>> stagesForWorkflow(std::string_view workflowId);
// Rewrites "workflow-stages.tsv" as the header, the rows of every other workflow as read, then
// the given stages in order. Only the argument id decides which old rows go; the given stages
// are written as they are.
corvane::Result<void> storeWorkflowStages(std::string_view workflowId, const std::vector<WorkflowStage>& stages);

}  // namespace frobbits::workflow::store
