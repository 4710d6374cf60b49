#pragma once
// Frobbits.Workflow.Match: who takes the stage a workflow runs next. The owning firm's people
// who have not worked on it come first; then the firm's people again while attempts remain;
// then, when the manager owns "outsource-voucher", an eligible outsider under a governed
// subcontract. Only eligible operators count (rank, the closed-loop gate, wallet,
// capabilities), and a fixed order picks one of them. Nothing here writes.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "frobbits/types.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow {

// The chosen operator and the pool that supplied it: "firm-member", "firm-member-retry" or
// "governed-subcontract".
struct WorkflowSelection {
  FrobbitOperator selectedOperator;
  std::string selectedAssignmentKind;
};
CORVANE_RECORD(WorkflowSelection, selectedOperator, selectedAssignmentKind)

// The whole selection for the stage of the firm's workflow (reads the profiles, the gate and
// the manager's powerups).
corvane::Result<WorkflowSelection> selectStageOperator(const Firm& firm, const WorkflowStage& stage);
// The subcontract step alone, over the given profiles.
corvane::Result<WorkflowSelection> selectSubcontract(const Firm& firm, const WorkflowStage& stage,
                                                     const std::vector<FrobbitOperator>& operators);
// The eligible candidates not excluded by name, in the given order; every one is examined.
std::vector<FrobbitOperator> eligibleCandidates(const WorkflowStage& stage, const std::vector<std::string>& excluded,
                                                const std::vector<FrobbitOperator>& candidates);
// Not PreFrobbit; admitted by the closed-loop gate when the stage needs "closed-loop"; a wallet of
// at least the attempt cost; every stage capability held, in the stage's order.
bool candidateEligible(const WorkflowStage& stage, const FrobbitOperator& candidate);
// "closed-loop" always (the gate decides it); "haskell" by skill or the "frobbit" tool;
// "verification" by skill or the "veyrin" tool at reliability 80 or more; others by skill or tool.
bool operatorHasCapability(const FrobbitOperator& candidate, std::string_view capability);
// Stable: rank weight ascending, reliability descending, name by code point.
std::vector<FrobbitOperator> orderCandidates(std::vector<FrobbitOperator> candidates);
std::strong_ordering compareCandidate(const FrobbitOperator& a, const FrobbitOperator& b);
// "no eligible member of <firm> meets stage capabilities: <a,b,c>".
std::string missingCapabilityMessage(const Firm& firm, const WorkflowStage& stage);
// Two wallet units, whatever powerups are owned.
std::int64_t attemptCost(const std::vector<std::string>& powerups);
std::int64_t operatorAttemptCost(const FrobbitOperator& candidate);
// attemptCount + max(1, min(allowance, wallet / 2 rounded down)); the allowance is 2, or 3 with
// "extra-compile-attempt" (an unreadable inventory counts as none).
std::int64_t stageRetryLimit(const FrobbitOperator& candidate, std::int64_t attemptCount);

}  // namespace frobbits::workflow
