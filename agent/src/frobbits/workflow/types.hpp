#pragma once
// Frobbits.Workflow.Types: the records of a firm workflow and its history, the two state
// enumerations with their ledger names, and the rule by which a workflow's state follows from
// its stages. Plain values: an operation that changes a workflow or a stage builds a changed
// copy and hands it to the store. Each record is declared once below its struct; its text form
// (enumerator names for states, record syntax for records) and `==` follow from that.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/textform.hpp"

namespace frobbits::workflow {

// The state of one stage; superseded stages stay in the ledger for history only.
CORVANE_ENUM(StageState, StagePending, StageAvailable, StageAssigned, StageRunning, StageLanded, StageVerified,
             StageBlocked, StageFailed, StageSuperseded)

// The state of a workflow; completed, blocked and failed are terminal.
CORVANE_ENUM(WorkflowState, WorkflowPending, WorkflowRunning, WorkflowCompleted, WorkflowBlocked, WorkflowFailed)

// One firm workflow: one firm carrying out one source item under its manager.
struct AccelerateWorkflow {
  std::string workflowId;
  std::string workflowSourceKind;
  std::string workflowSourceId;
  std::string workflowFirmId;
  std::string workflowManager;
  std::int64_t workflowPlanVersion = 0;
  WorkflowState workflowState = WorkflowState::WorkflowPending;
  std::string workflowBaseRevision;
  std::string workflowCurrentRevision;
  std::string workflowCreatedAt;
  std::string workflowUpdatedAt;
};
CORVANE_RECORD(AccelerateWorkflow, workflowId, workflowSourceKind, workflowSourceId, workflowFirmId, workflowManager,
               workflowPlanVersion, workflowState, workflowBaseRevision, workflowCurrentRevision, workflowCreatedAt,
               workflowUpdatedAt)

// One bounded unit of work of one plan version. Empty texts stand for "none".
struct WorkflowStage {
  std::string stageWorkflowId;
  std::int64_t stagePlanVersion = 0;
  std::string stageId;
  std::int64_t stageOrder = 0;
  std::string stageClass;
  std::string stageObjective;
  std::string stageRepositoryScope;
  std::vector<std::string> stageDependencies;
  std::vector<std::string> stageCapabilities;
  std::string stageExpectedOutput;
  std::string stageVerification;
  std::string stageAssignedOperator;
  std::vector<std::string> stageAttemptedOperators;
  StageState stageState = StageState::StagePending;
  std::int64_t stageAttemptCount = 0;
  std::int64_t stageMaxAttempts = 0;
  std::int64_t stageProviderCalls = 0;
  std::int64_t stageSpend = 0;
  std::string stageLandedDiffRef;
  std::string stageEvidenceRef;
  std::string stageInputRevision;
  std::string stageResultRevision;
  std::string stageFailureContext;
  std::string stageUpdatedAt;
};
CORVANE_RECORD(WorkflowStage, stageWorkflowId, stagePlanVersion, stageId, stageOrder, stageClass, stageObjective,
               stageRepositoryScope, stageDependencies, stageCapabilities, stageExpectedOutput, stageVerification,
               stageAssignedOperator, stageAttemptedOperators, stageState, stageAttemptCount, stageMaxAttempts,
               stageProviderCalls, stageSpend, stageLandedDiffRef, stageEvidenceRef, stageInputRevision,
               stageResultRevision, stageFailureContext, stageUpdatedAt)

// One accepted plan version of a workflow (append-only history).
struct WorkflowPlan {
  std::string planWorkflowId;
  std::int64_t planVersion = 0;
  std::int64_t planParentVersion = 0;
  std::string planStatus;
  std::string planContextRef;
  std::string planContextHash;
  std::string planFailureRef;
  std::string planCreatedAt;
};
CORVANE_RECORD(WorkflowPlan, planWorkflowId, planVersion, planParentVersion, planStatus, planContextRef,
               planContextHash, planFailureRef, planCreatedAt)

// One change of a stage's state (append-only history). The two state fields hold ledger names.
struct WorkflowTransition {
  std::string transitionId;
  std::string transitionWorkflowId;
  std::string transitionStageId;
  std::string transitionFrom;
  std::string transitionTo;
  std::string transitionOperator;
  std::string transitionReason;
  std::string transitionEvidenceRef;
  std::string transitionRevision;
  std::string transitionStamp;
};
CORVANE_RECORD(WorkflowTransition, transitionId, transitionWorkflowId, transitionStageId, transitionFrom, transitionTo,
               transitionOperator, transitionReason, transitionEvidenceRef, transitionRevision, transitionStamp)

// The ledger names: "pending", "available", ..., "superseded"; "pending", ..., "failed".
std::string renderStageState(StageState state);
std::string renderWorkflowState(WorkflowState state);
// Every code point lower-cased, then an exact match with one of the names; nothing is trimmed.
std::optional<StageState> parseStageState(std::string_view text);
std::optional<WorkflowState> parseWorkflowState(std::string_view text);

// The workflow state of one workflow's stages, in any order: superseded stages are left out;
// none left is pending; all verified is completed; otherwise any available, assigned, running
// or landed is running; else any blocked is blocked; else any failed is failed; else pending.
WorkflowState deriveWorkflowState(const std::vector<WorkflowStage>& stages);

}  // namespace frobbits::workflow
