/*
 * Turns plan and transition records into TAB-joined rows and back, with one ledger file for each
 * kind. A transition is built by newTransition and then handed to recordWorkflowTransition, which
 * renders it and passes the row to appendLedger; plans arrive ready-made and take the same path.
 * Reading runs the other way, through readLedgerRows and the parse function. Header, render and
 * parse of a kind share one column order and must change together.
 */
#include "frobbits/workflow/store/history.hpp"

#include "corvane/core/text.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::workflow::store {

namespace {

constexpr std::string_view kPlansFile = "workflow-plans.tsv";
constexpr std::string_view kTransitionsFile = "workflow-transitions.tsv";

}  // namespace

// parsePlan takes its columns by position and does not look at these names, so they hold only
// while renderPlan and parsePlan keep this order.
const std::string planHeader =
    "workflow-id\tversion\tparent-version\tstatus\tcontext-ref\tcontext-hash\tfailure-ref\tcreated-at";
const std::string transitionHeader =
    "transition-id\tworkflow-id\tstage-id\tfrom-state\tto-state\toperator\treason\tevidence-ref\trevision\tstamp";

std::string renderPlan(const WorkflowPlan& p) {
  return joinTabs({p.planWorkflowId, std::to_string(p.planVersion), std::to_string(p.planParentVersion), p.planStatus,
                   p.planContextRef, p.planContextHash, p.planFailureRef, p.planCreatedAt});
}

std::optional<WorkflowPlan> parsePlan(std::string_view line) {
  auto f = splitTabs(line);
  // The count is checked before any indexing, so f[7] below is in range, and a row with one TAB
  // too many is refused whole.
  if (f.size() != 8) return std::nullopt;
  const auto version = readWorkflowInt(f[1]);
  const auto parent = readWorkflowInt(f[2]);
  // Both numbers are checked before any text is moved out of f; one bad number refuses the row
  // instead of passing as version 0.
  if (!version || !parent) return std::nullopt;
  return WorkflowPlan{std::move(f[0]), *version,        *parent,         std::move(f[3]),
                      std::move(f[4]), std::move(f[5]), std::move(f[6]), std::move(f[7])};
}

std::vector<WorkflowPlan> mapMaybePlan(const std::vector<std::string_view>& lines) {
  return mapMaybeRows(lines, parsePlan);
}

corvane::Result<void> recordWorkflowPlan(const WorkflowPlan& plan) {
  return appendLedger(kPlansFile, planHeader, renderPlan(plan));
}

corvane::Result<std::vector<WorkflowPlan>> readWorkflowPlans() { return readLedgerRows(kPlansFile, planHeader, parsePlan); }

std::string renderTransition(const WorkflowTransition& t) {
  return joinTabs({t.transitionId, t.transitionWorkflowId, t.transitionStageId, t.transitionFrom, t.transitionTo,
                   t.transitionOperator, t.transitionReason, t.transitionEvidenceRef, t.transitionRevision,
                   t.transitionStamp});
}

std::optional<WorkflowTransition> parseTransition(std::string_view line) {
  auto f = splitTabs(line);
  // The state columns stay plain text: a row with an unknown state name still loads, and code that
  // needs a StageState has to parse it.
  if (f.size() != 10) return std::nullopt;
  return WorkflowTransition{std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]), std::move(f[4]),
                            std::move(f[5]), std::move(f[6]), std::move(f[7]), std::move(f[8]), std::move(f[9])};
}

std::vector<WorkflowTransition> mapMaybeTransition(const std::vector<std::string_view>& lines) {
  return mapMaybeRows(lines, parseTransition);
}

corvane::Result<void> recordWorkflowTransition(const WorkflowTransition& transition) {
  return appendLedger(kTransitionsFile, transitionHeader, renderTransition(transition));
}

corvane::Result<std::vector<WorkflowTransition>> readWorkflowTransitions() {
  return readLedgerRows(kTransitionsFile, transitionHeader, parseTransition);
}

WorkflowTransition newTransition(std::string_view workflowId, std::string_view stageId, std::string_view fromState,
                                 std::string_view toState, std::string_view operatorName, std::string_view reason,
                                 std::string_view evidenceRef, std::string_view revision) {
  // Read once, so the stamp in the digest and the one in the record are the same.
  std::string stamp = currentWorkflowStamp();
  std::string hashed;
  // The order of the parts goes into the digest; moving one would give the same change a different
  // id.
  for (const auto part : {workflowId, stageId, fromState, toState, operatorName, reason, std::string_view(stamp)})
    hashed.append(part);
  return WorkflowTransition{"transition-" + contentDigest(hashed),
                            std::string(workflowId),
                            std::string(stageId),
                            std::string(fromState),
                            std::string(toState),
                            std::string(operatorName),
                            std::string(reason),
                            std::string(evidenceRef),
                            std::string(revision),
                            std::move(stamp)};
}

}  // namespace frobbits::workflow::store
