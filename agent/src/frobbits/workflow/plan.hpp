#pragma once
// Frobbits.Workflow.Plan: the plan operations of the workflow model. Creation turns a list of
// objectives into a persisted workflow at plan version 1 with a chain of pending stages and its
// first plan row; the active-workflow lookup finds the live workflow of a source item; the
// workflow summary is the fixed block that most workflow reports end with, which other tools
// read by its labels.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow {

// The pending stages of plan version `planVersion`, one per objective in order: stage k is
// "<workflowId>-v<version>-stage-<k>" of order k, class "implementation" and scope "src/"; the
// first depends on `firstDependencies`, each later one on the stage before it; all have
// "haskell" and "closed-loop", the last also "verification"; all share the verification text
// "Veyrin vaziroz succeeds after governed landing; <suffix>", two attempts and the stamp. Pure.
std::vector<WorkflowStage> makeStages(std::string_view workflowId, std::int64_t planVersion,
                                      const std::vector<std::string>& firstDependencies,
                                      const std::vector<std::string>& objectives, std::string_view verificationSuffix,
                                      std::string_view stamp);

// Creates and stores a workflow of the firm under `manager`, who must be the firm's manager
// ("manager does not own firm <firm>: <manager>", nothing read or written). One stamp S; the id
// is "workflow-<sourceId>-" and the digest of kind, source id, firm id, manager, context hash
// and S (a further "-2", "-3", ... when that id is already stored); no objectives give the one
// "complete the bounded implementation and verify it". The workflow, its stages and its plan
// row are all written; the first failure in that order is the result.
corvane::Result<AccelerateWorkflow> createAcceptedWorkflow(std::string_view sourceKind, std::string_view sourceId,
                                                           const Firm& firm, std::string_view manager,
                                                           std::string_view contextRef, std::string_view contextHash,
                                                           const std::vector<std::string>& objectives,
                                                           std::string_view verificationSuffix);

// A "bounty" workflow of the operator's firm under that firm's manager, with the bounty's plan
// steps as objectives and its acceptance text as the verification suffix; an operator in no
// firm gets "operator is not attached to a firm: <operator>".
corvane::Result<AccelerateWorkflow> createBountyWorkflow(const VadireBounty& bounty, std::string_view operatorName,
                                                         std::string_view contextRef, std::string_view contextHash);

// Accepts a revised plan of the workflow: its plan version rises by one and it is stored
// pending; every stage neither verified nor superseded is superseded (with a transition each);
// replacement stages for the objectives (or, with none, the superseded stages' objectives)
// follow, numbered after the verified stages, the first depending on the last verified one.
// The workflow, its stages, the plan row and the transitions are all written; the first
// failure in that order is the result.
corvane::Result<AccelerateWorkflow> reviseWorkflowPlan(std::string_view workflowId, std::string_view contextRef,
                                                       std::string_view contextHash, std::string_view failureRef,
                                                       const std::vector<std::string>& objectives);
// The transition of one stage superseded by a revision, from its state, under its operator.
WorkflowTransition supersedeTransition(std::string_view workflowId, const WorkflowStage& stage);

// Completed, blocked and failed, in that order: a workflow stored in one of them is not active.
extern const std::vector<WorkflowState> terminalWorkflowStates;

// The newest (by creation stamp, compared as text; ties to the row nearer the top) stored
// workflow of the source whose stored state is pending or running, or none.
corvane::Result<std::optional<AccelerateWorkflow>> activeWorkflowForSource(std::string_view sourceKind,
                                                                           std::string_view sourceId);
// The same among the workflows of one firm.
corvane::Result<std::optional<AccelerateWorkflow>> activeWorkflowForFirmSource(std::string_view sourceKind,
                                                                               std::string_view sourceId,
                                                                               std::string_view firmId);
// activeWorkflowForSource("bounty", id): the live workflow of any firm.
corvane::Result<std::optional<AccelerateWorkflow>> latestWorkflowForBounty(std::string_view bountyId);

// The stages in ascending stageOrder; stages of equal order keep their given order.
std::vector<WorkflowStage> sortStagesByOrder(std::vector<WorkflowStage> stages);

// The fallback when the text is empty, otherwise the text unchanged.
std::string emptyAs(std::string_view fallback, std::string_view text);

// "  <id> state=<state> operator=<operator|unassigned> attempts=<n>/<max> deps=<a,b>
// revision=<revision|none>", without a line end.
std::string renderStageSummary(const WorkflowStage& stage);
// The workflow's block: workflow, source, firm, plan-version, state (derived from the given
// stages), revision and stage-ledger lines, then one line per given stage by order; every line
// ends with a line feed.
std::string workflowSummary(const AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages);

}  // namespace frobbits::workflow
