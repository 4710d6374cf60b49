#pragma once
// Frobbits.Workflow.Match: who takes a workflow stage, and under which assignment kind. The
// firm's own people who have not yet worked on the stage come first ("firm-member"); then the
// firm's people again while the stage has attempts left ("firm-member-retry"); then, when the
// firm's manager owns "outsource-voucher", an outsider who never worked on the stage
// ("governed-subcontract"). Only eligible operators count, and a fixed order picks one.
// Nothing here writes; every failure is an error text.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "frobbits/types.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::workflow {

struct WorkflowSelection {
  FrobbitOperator selectedOperator;
  std::string selectedAssignmentKind;  // "firm-member", "firm-member-retry" or "governed-subcontract"
  bool operator==(const WorkflowSelection&) const = default;
};
CORVANE_RECORD(WorkflowSelection, selectedOperator, selectedAssignmentKind)

inline constexpr std::string_view kindFirmMember = "firm-member";
inline constexpr std::string_view kindFirmMemberRetry = "firm-member-retry";
inline constexpr std::string_view kindGovernedSubcontract = "governed-subcontract";

// The compiler closed-loop gate as the selection asks it (success admits). The default is the
// academy's gate; tests give their own.
using ClosedLoopGate = std::function<corvane::Result<void>(const std::string& operatorName)>;
ClosedLoopGate academyClosedLoopGate();

// The whole selection for the stage the round is about to run.
corvane::Result<WorkflowSelection> selectStageOperator(const Firm& firm, const WorkflowStage& stage,
                                                       const ClosedLoopGate& gate = academyClosedLoopGate());
// The subcontract step alone, over the given profiles.
corvane::Result<WorkflowSelection> selectSubcontract(const Firm& firm, const WorkflowStage& stage,
                                                     const std::vector<FrobbitOperator>& operators,
                                                     const ClosedLoopGate& gate = academyClosedLoopGate());
// The eligible candidates not named in `excluded`, in the given order; every one is examined.
std::vector<FrobbitOperator> eligibleCandidates(const WorkflowStage& stage, const std::vector<std::string>& excluded,
                                                const std::vector<FrobbitOperator>& candidates,
                                                const ClosedLoopGate& gate = academyClosedLoopGate());
// Rank above PreFrobbit; the gate for a "closed-loop" stage; a wallet of at least the attempt
// cost; every stage capability held, in stage order.
bool candidateEligible(const WorkflowStage& stage, const FrobbitOperator& candidate,
                       const ClosedLoopGate& gate = academyClosedLoopGate());
bool operatorHasCapability(const FrobbitOperator& candidate, std::string_view capability);
// Stable: candidates equal on every key keep their order.
std::vector<FrobbitOperator> orderCandidates(std::vector<FrobbitOperator> candidates);
// Rank weight ascending, then reliability descending, then name by code point (UTF-8 byte
// order); negative when `a` comes first.
int compareCandidate(const FrobbitOperator& a, const FrobbitOperator& b);
// "no eligible member of <firm> meets stage capabilities: <capabilities joined by ,>".
std::string missingCapabilityMessage(const Firm& firm, const WorkflowStage& stage);
// Every stage attempt costs 2 wallet units, whatever powerups the operator owns.
std::int64_t attemptCost(const std::vector<std::string>& powerups);
std::int64_t operatorAttemptCost(const FrobbitOperator& candidate);
// The stage's new maximum attempts once the operator is assigned: the attempt count plus the
// operator's allowance (2, 3 with "extra-compile-attempt"), cut to what the wallet pays for,
// at least 1.
std::int64_t stageRetryLimit(const FrobbitOperator& candidate, std::int64_t attemptCount);

}  // namespace frobbits::workflow
