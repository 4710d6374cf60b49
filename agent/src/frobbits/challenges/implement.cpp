/*
 * Advances one workflow by a single step and turns the result into a bounty settlement and a text
 * report. The id is resolved first, the caller is checked against the workflow's manager, the
 * advance runs, linked workboard jobs are synchronised, and settlement comes last. Settlement
 * reads the store again, so it judges the state the advance left behind and not the copy resolved
 * at the start. Failures along this path end as report text under one common prefix.
 */
#include "frobbits/challenges/implement.hpp"

#include "frobbits/bounties/ledger.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workflow/execute.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/workboard.hpp"

namespace frobbits::challenges {

namespace {

constexpr std::string_view kWord = "challenge-accelerate-implement: ";

}  // namespace

// The static is built on first use and lives until the program ends, so the returned reference may
// be kept without copying the function.
const WorkflowContinuation& workflowContinuation() {
  static const WorkflowContinuation advance = [](const CompileTarget& target, const std::string& workflowId) {
    return workflow::continueWorkflow(target, workflowId);
  };
  return advance;
}

// The "workflow-" path does not look at the manager at all, so the caller has to compare managers
// itself. Any other text is taken as a bounty id and needs the manager's firm before the lookup.
corvane::Result<workflow::AccelerateWorkflow> resolveImplementationWorkflow(const std::string& idOrBounty,
                                                                            const std::string& manager) {
  if (prefixOf("workflow-", idOrBounty)) return workflow::store::workflowById(idOrBounty);
  const auto firm = firmForOperator(manager);
  if (!firm) return corvane::fail("manager is not attached to a firm: " + manager);
  const auto active = workflow::activeWorkflowForFirmSource("bounty", idOrBounty, firm->firmId);
  // Two layers are told apart here: the outer result fails when the lookup fails, while an empty
  // inner optional means that it worked and found no live workflow.
  if (!active) return corvane::fail(active.error());
  if (!active.value())
    return corvane::fail("no accepted workflow for bounty " + idOrBounty + " and firm " + firm->firmId);
  return *active.value();
}

// For example, "not-settled" with 0 gives "not-settled; reward=0".
std::string renderSettlement(std::string_view placement, std::int64_t reward) {
  return std::string(placement) + "; reward=" + std::to_string(reward);
}

// The scan starts at the back and skips stages without a reference: "a", "", "b", "" gives "b".
std::string latestEvidence(const std::vector<workflow::WorkflowStage>& stages) {
  for (auto it = stages.rbegin(); it != stages.rend(); ++it)
    if (!it->stageEvidenceRef.empty()) return it->stageEvidenceRef;
  return "none";
}

// Only the id of `resolved` is used; the manager, state, source and revision come from the fresh
// read. The early returns below answer without the continuation text and touch no ledger.
std::string settleWorkflowBounty(const workflow::AccelerateWorkflow& resolved, const std::string& continuation) {
  const auto current = workflow::store::workflowById(resolved.workflowId);
  const auto allStages = workflow::store::readWorkflowStages();
  if (!current) return std::string(kWord) + "workflow unavailable\nerror: " + current.error();
  if (!allStages) return std::string(kWord) + "stages unavailable\nerror: " + allStages.error();
  const auto& wf = current.value();
  // Only a bounty's own workflow is paid: a development workflow of a workboard job that
  // happens to share a bounty's id must not collect that bounty's reward.
  const auto bounty = wf.workflowSourceKind == "bounty" ? lookupVadireBounty(wf.workflowSourceId) : std::nullopt;
  if (!bounty) return std::string(kWord) + "workflow source is not a settleable bounty";

  std::vector<workflow::WorkflowStage> stages;
  std::int64_t turns = 0;
  // Keeps this workflow's stages in their stored order, which latestEvidence depends on, and sums
  // their provider calls as the turns: calls of 2, 0 and 3 give 5.
  for (const auto& stage : allStages.value())
    if (stage.stageWorkflowId == wf.workflowId) {
      stages.push_back(stage);
      turns += stage.stageProviderCalls;
    }
  const std::string evidence = latestEvidence(stages);

  std::string settlement;
  // Only a completed workflow goes to settlement; any other state is written as an attempt under
  // its rendered state name, with reward 0 in the report. A ledger failure changes the settlement
  // line alone.
  if (wf.workflowState == workflow::WorkflowState::WorkflowCompleted) {
    const auto settled = bounties::settleBountyCompletion(*bounty, wf.workflowManager, turns, 0, evidence,
                                                          wf.workflowCurrentRevision);
    settlement = settled ? renderSettlement(settled.value().first, settled.value().second)
                         : "unavailable: " + settled.error();
  } else {
    const auto recorded = bounties::recordBountyAttempt(bounty->bountyId, wf.workflowManager,
                                                        workflow::renderWorkflowState(wf.workflowState), turns, 0,
                                                        evidence, wf.workflowCurrentRevision);
    settlement = recorded ? renderSettlement("not-settled", 0) : "unavailable: " + recorded.error();
  }
  return std::string(kWord) + workflow::renderWorkflowState(wf.workflowState) + "\nworkflow-id: " + wf.workflowId +
         "\nbounty: " + bounty->bountyId + "\nfirm: " + wf.workflowFirmId + "\nmanager: " + wf.workflowManager +
         "\nsettlement: " + settlement + "\n" + continuation + "\n";
}

std::string challengeAccelerateImplementWith(const std::string& workflowOrBountyId, const std::string& manager,
                                             const CompileTarget& target, const WorkflowContinuation& advance) {
  const auto resolved = resolveImplementationWorkflow(workflowOrBountyId, manager);
  if (!resolved)
    return std::string(kWord) + "no accepted workflow\nerror: " + resolved.error() +
           "\nplanning is not regenerated; run challenge-accelerate-run explicitly";
  const auto& wf = resolved.value();
  // This check has to stand before the advance, because a workflow found by its id has not yet
  // been matched with the manager.
  if (manager != wf.workflowManager)
    return std::string(kWord) + "only the accepting firm manager may advance this workflow: " + wf.workflowManager;
  // The returned text is not inspected, so job sync and settlement follow even when it describes a
  // failure; the stored workflow state decides what happens next.
  const std::string continuation = advance(target, wf.workflowId);
  workflow::syncLinkedWorkboardJobs(wf.workflowId);
  return settleWorkflowBounty(wf, continuation);
}

std::string challengeAccelerateImplement(const std::string& workflowOrBountyId, const std::string& manager,
                                         const CompileTarget& target) {
  return challengeAccelerateImplementWith(workflowOrBountyId, manager, target, workflowContinuation());
}

}  // namespace frobbits::challenges
