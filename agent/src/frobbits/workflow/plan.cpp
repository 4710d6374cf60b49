/*
 * Creates workflows from accepted sources, replaces the unfinished part of a plan, finds live
 * workflows and renders them as text. Creation and revision both build their stages with
 * makeStages, as a chain in which each stage waits for the one before. Both then store the
 * workflow, its stages and a plan record under one stamp, attempting the later writes even when an
 * earlier one fails and reporting the first failure. A revision keeps verified work and hangs the
 * new chain on it.
 */
#include "frobbits/workflow/plan.hpp"

#include <algorithm>

#include "frobbits/catalog.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/workflow/store/codec.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"

namespace frobbits::workflow {

namespace {

constexpr std::string_view kDefaultObjective = "complete the bounded implementation and verify it";

// An absent firm id matches workflows of any firm. Finding no live workflow is a success holding
// an empty optional; only an unreadable ledger is an error.
corvane::Result<std::optional<AccelerateWorkflow>> newestLive(std::string_view sourceKind, std::string_view sourceId,
                                                              const std::optional<std::string_view>& firmId) {
  auto workflows = store::readWorkflows();
  if (!workflows) return corvane::fail(workflows.error());
  std::optional<AccelerateWorkflow> newest;
  // The first of the newest wins, so equal stamps go to the row nearer the top.
  for (auto& w : workflows.value()) {
    if (w.workflowSourceKind != sourceKind || w.workflowSourceId != sourceId) continue;
    if (firmId && w.workflowFirmId != *firmId) continue;
    if (std::find(terminalWorkflowStates.begin(), terminalWorkflowStates.end(), w.workflowState) !=
        terminalWorkflowStates.end())
      continue;
    // Moving the row out is fine because the list is local and each row is visited once.
    if (!newest || w.workflowCreatedAt > newest->workflowCreatedAt) newest = std::move(w);
  }
  return newest;
}

}  // namespace

// Workflows in these states are passed over by the active lookups. reviseWorkflowPlan sets a
// workflow back to pending, so a blocked or failed one can be found again after a revision.
const std::vector<WorkflowState> terminalWorkflowStates = {WorkflowState::WorkflowCompleted,
                                                           WorkflowState::WorkflowBlocked,
                                                           WorkflowState::WorkflowFailed};

// Builds one pending stage for each objective. Workflow "w" at version 2 with two objectives gives
// "w-v2-stage-1", which waits on firstDependencies, and "w-v2-stage-2", which waits on
// "w-v2-stage-1". No objectives give no stages.
std::vector<WorkflowStage> makeStages(std::string_view workflowId, std::int64_t planVersion,
                                      const std::vector<std::string>& firstDependencies,
                                      const std::vector<std::string>& objectives, std::string_view verificationSuffix,
                                      std::string_view stamp) {
  const std::string verification = "Veyrin vaziroz succeeds after governed landing; " + std::string(verificationSuffix);
  // The plan version in the id keeps new stages apart from those of earlier plans, which stay in
  // the same ledger. Stages are replaced and dependencies matched by id, so a repeated id would
  // mix them up.
  const std::string prefix = std::string(workflowId) + "-v" + std::to_string(planVersion) + "-stage-";
  std::vector<WorkflowStage> stages;
  stages.reserve(objectives.size());
  std::vector<std::string> dependencies = firstDependencies;
  for (std::size_t i = 0; i < objectives.size(); ++i) {
    const auto k = static_cast<std::int64_t>(i + 1);
    WorkflowStage s;
    s.stageWorkflowId = std::string(workflowId);
    s.stagePlanVersion = planVersion;
    s.stageId = prefix + std::to_string(k);
    s.stageOrder = k;
    s.stageClass = "implementation";
    s.stageObjective = objectives[i];
    s.stageRepositoryScope = "src/";
    s.stageDependencies = dependencies;
    s.stageCapabilities = {"haskell", "closed-loop"};
    // Only the last stage asks for "verification", so the operators of earlier stages need not
    // have it. With a single objective, that one stage carries all three capabilities.
    if (i + 1 == objectives.size()) s.stageCapabilities.push_back("verification");
    s.stageExpectedOutput = objectives[i];
    s.stageVerification = verification;
    s.stageState = StageState::StagePending;
    s.stageMaxAttempts = 2;
    s.stageUpdatedAt = std::string(stamp);
    // The id has to be read before the next line moves the stage away. From here on the list names
    // just this stage, which is what makes the plan a chain.
    dependencies = {s.stageId};
    stages.push_back(std::move(s));
  }
  return stages;
}

corvane::Result<AccelerateWorkflow> createAcceptedWorkflow(std::string_view sourceKind, std::string_view sourceId,
                                                           const Firm& firm, std::string_view manager,
                                                           std::string_view contextRef, std::string_view contextHash,
                                                           const std::vector<std::string>& objectives,
                                                           std::string_view verificationSuffix) {
  // This check comes before the first write, so a refused manager leaves nothing stored.
  if (firm.firmManager != manager)
    return corvane::fail("manager does not own firm " + firm.firmId + ": " + std::string(manager));
  const std::string stamp = store::currentWorkflowStamp();
  // The stamp is part of the hashed text, so accepting the same source again under a later stamp
  // hashes a different text for the workflow id.
  std::string hashed;
  for (const auto part : {sourceKind, sourceId, std::string_view(firm.firmId), manager, contextHash,
                          std::string_view(stamp)})
    hashed.append(part);
  // The values are matched to the fields by position. Many neighbours are strings, so a swapped
  // pair would still compile and store wrong data.
  AccelerateWorkflow workflow{"workflow-" + std::string(sourceId) + "-" + store::contentDigest(hashed),
                              std::string(sourceKind),
                              std::string(sourceId),
                              firm.firmId,
                              std::string(manager),
                              1,
                              WorkflowState::WorkflowPending,
                              "unstarted",
                              "unstarted",
                              stamp,
                              stamp};
  corvane::FirstFailure failure;
  auto stored = store::storeNewWorkflow(workflow);
  failure.note(stored);
  // The stored form replaces the local one, and the stages and plan below take their workflow id
  // from it. If the store failed, the local values serve for the remaining writes.
  if (stored) workflow = std::move(stored.value());

  // An empty objective list still yields one stage, so the workflow has something to run.
  const std::vector<std::string> used = objectives.empty() ? std::vector<std::string>{std::string(kDefaultObjective)}
                                                           : objectives;
  // The empty dependency list lets the first stage open in the first availability sweep; the later
  // ones wait for their predecessors.
  const auto stages = makeStages(workflow.workflowId, 1, {}, used, verificationSuffix, stamp);
  failure.note(store::storeWorkflowStages(workflow.workflowId, stages));
  // Version 1 has parent 0, meaning no earlier plan, and an empty failure reference because no
  // failure led to it.
  const WorkflowPlan plan{workflow.workflowId, 1, 0, "accepted", std::string(contextRef), std::string(contextHash),
                          "", stamp};
  failure.note(store::recordWorkflowPlan(plan));
  if (failure.failed()) return corvane::fail(failure.message());
  return workflow;
}

// The old state is read from the stage, so this must be called before the stage is marked
// superseded.
WorkflowTransition supersedeTransition(std::string_view workflowId, const WorkflowStage& stage) {
  return store::newTransition(workflowId, stage.stageId, renderStageState(stage.stageState), "superseded",
                              stage.stageAssignedOperator, "accepted plan revision replaced an unverified stage",
                              stage.stageEvidenceRef, stage.stageResultRevision);
}

// Replaces every stage that is neither verified nor already superseded with a new chain under the
// next plan version. The old rows are kept with a new state, not removed.
corvane::Result<AccelerateWorkflow> reviseWorkflowPlan(std::string_view workflowId, std::string_view contextRef,
                                                       std::string_view contextHash, std::string_view failureRef,
                                                       const std::vector<std::string>& objectives) {
  const auto found = store::workflowById(workflowId);
  const auto allStages = store::readWorkflowStages();
  // Both reads are checked before anything is built or written; if both failed, the workflow's
  // error is the one returned.
  if (!found) return corvane::fail(found.error());
  if (!allStages) return corvane::fail(allStages.error());
  const std::string stamp = store::currentWorkflowStamp();

  // Verified and already superseded rows are kept untouched. Verified ones are also copied aside,
  // because the anchor and the numbering below depend on them alone.
  std::vector<WorkflowStage> kept, superseded, verified;
  for (const auto& s : allStages.value()) {
    if (s.stageWorkflowId != workflowId) continue;
    if (s.stageState == StageState::StageVerified || s.stageState == StageState::StageSuperseded) {
      kept.push_back(s);
      if (s.stageState == StageState::StageVerified) verified.push_back(s);
    } else {
      superseded.push_back(s);
    }
  }
  // These are built while the stages still hold their old states; the loop further down overwrites
  // those states and moves the stages out.
  std::vector<WorkflowTransition> transitions;
  transitions.reserve(superseded.size());
  for (const auto& s : superseded) transitions.push_back(supersedeTransition(workflowId, s));

  // The copy keeps workflowCurrentRevision, so replanning does not discard the revision reached by
  // the verified stages.
  AccelerateWorkflow revised = found.value();
  const std::int64_t parent = revised.workflowPlanVersion;
  revised.workflowPlanVersion = parent + 1;
  revised.workflowState = WorkflowState::WorkflowPending;
  revised.workflowUpdatedAt = stamp;

  // No objectives means trying the replaced work again: the superseded stages' objectives are
  // reused in ledger order. If nothing was superseded either, the revision adds no stages.
  std::vector<std::string> replacementObjectives = objectives;
  if (replacementObjectives.empty())
    for (const auto& s : superseded) replacementObjectives.push_back(s.stageObjective);
  // The anchor is the last of the verified stages by order, the later one in the ledger among equals.
  const auto byOrder = sortStagesByOrder(verified);
  // The first replacement waits on this stage, which is already verified, so the next sweep can
  // open it. Without verified stages the chain starts with no dependency.
  const std::vector<std::string> anchor =
      byOrder.empty() ? std::vector<std::string>{} : std::vector<std::string>{byOrder.back().stageId};
  auto replacements = makeStages(workflowId, revised.workflowPlanVersion, anchor, replacementObjectives,
                                 "replanned stage verification", stamp);
  // Replacement orders continue after the verified count. With stages 1 and 2 verified and 3
  // failed, a single replacement in version 2 gets order 1 + 2 = 3, while its id still ends in
  // "-v2-stage-1".
  const auto offset = static_cast<std::int64_t>(verified.size());
  for (auto& r : replacements) r.stageOrder += offset;

  // The list is put together as kept rows, then superseded ones, then replacements, so it holds
  // the whole history of this workflow and not only the new plan.
  std::vector<WorkflowStage> stages = std::move(kept);
  for (auto& s : superseded) {
    s.stageState = StageState::StageSuperseded;
    s.stageUpdatedAt = stamp;
    stages.push_back(std::move(s));
  }
  for (auto& r : replacements) stages.push_back(std::move(r));

  // The writes go on after a failure, so an error from here does not mean that nothing was stored.
  corvane::FirstFailure failure;
  failure.note(store::storeWorkflow(revised));
  failure.note(store::storeWorkflowStages(workflowId, stages));
  failure.note(store::recordWorkflowPlan(WorkflowPlan{std::string(workflowId), revised.workflowPlanVersion, parent,
                                                      "accepted", std::string(contextRef), std::string(contextHash),
                                                      std::string(failureRef), stamp}));
  for (const auto& t : transitions) failure.note(store::recordWorkflowTransition(t));
  if (failure.failed()) return corvane::fail(failure.message());
  return revised;
}

// The operator only determines the firm. The firm's own manager is passed on, so the ownership
// check in createAcceptedWorkflow holds, and the bounty's acceptance text ends up in each stage's
// verification text.
corvane::Result<AccelerateWorkflow> createBountyWorkflow(const VadireBounty& bounty, std::string_view operatorName,
                                                         std::string_view contextRef, std::string_view contextHash) {
  const auto firm = firmForOperator(operatorName);
  if (!firm) return corvane::fail("operator is not attached to a firm: " + std::string(operatorName));
  return createAcceptedWorkflow("bounty", bounty.bountyId, *firm, firm->firmManager, contextRef, contextHash,
                                bountyWorkflowSteps(bounty), bounty.bountyAcceptance);
}

corvane::Result<std::optional<AccelerateWorkflow>> activeWorkflowForSource(std::string_view sourceKind,
                                                                           std::string_view sourceId) {
  return newestLive(sourceKind, sourceId, std::nullopt);
}

corvane::Result<std::optional<AccelerateWorkflow>> activeWorkflowForFirmSource(std::string_view sourceKind,
                                                                               std::string_view sourceId,
                                                                               std::string_view firmId) {
  return newestLive(sourceKind, sourceId, firmId);
}

// Only live workflows count: a bounty whose workflows have all completed, blocked or failed gives
// an empty optional, not the last of them.
corvane::Result<std::optional<AccelerateWorkflow>> latestWorkflowForBounty(std::string_view bountyId) {
  return activeWorkflowForSource("bounty", bountyId);
}

// Stability matters because orders can repeat: a superseded row keeps its order beside the
// replacement that takes the same number. Equal orders stay in ledger order, which the anchor
// choice in reviseWorkflowPlan relies on.
std::vector<WorkflowStage> sortStagesByOrder(std::vector<WorkflowStage> stages) {
  std::stable_sort(stages.begin(), stages.end(),
                   [](const WorkflowStage& a, const WorkflowStage& b) { return a.stageOrder < b.stageOrder; });
  return stages;
}

std::string emptyAs(std::string_view fallback, std::string_view text) {
  return std::string(text.empty() ? fallback : text);
}

// An empty operator or result revision is shown as a word, so neither field is left blank in the
// line.
std::string renderStageSummary(const WorkflowStage& s) {
  return "  " + s.stageId + " state=" + renderStageState(s.stageState) +
         " operator=" + emptyAs("unassigned", s.stageAssignedOperator) +
         " attempts=" + std::to_string(s.stageAttemptCount) + "/" + std::to_string(s.stageMaxAttempts) +
         " deps=" + store::joinList(s.stageDependencies) + " revision=" + emptyAs("none", s.stageResultRevision);
}

// The state shown is derived from the stages passed in, not read from the workflow's stored field,
// so callers should pass the workflow's full list. The text ends with a newline; a caller that
// adds another before its own report gets a blank line between them.
std::string workflowSummary(const AccelerateWorkflow& w, const std::vector<WorkflowStage>& stages) {
  std::string text = "workflow: " + w.workflowId + "\nsource: " + w.workflowSourceKind + ":" + w.workflowSourceId +
                     "\nfirm: " + w.workflowFirmId + " manager=" + w.workflowManager +
                     "\nplan-version: " + std::to_string(w.workflowPlanVersion) +
                     "\nstate: " + renderWorkflowState(deriveWorkflowState(stages)) +
                     "\nrevision: " + w.workflowCurrentRevision +
                     "\nstage-ledger: projection (land/assign); bounty progress clock is accelerator-cursor when "
                     "present\n";
  for (const auto& s : sortStagesByOrder(stages)) text += renderStageSummary(s) + "\n";
  return text;
}

}  // namespace frobbits::workflow
