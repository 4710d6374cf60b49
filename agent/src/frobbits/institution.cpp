/*
 * Rotates work through four lanes, one per step, and renders the outcome as plain text. A step
 * reads the persisted state, turns its cursor into a lane, runs that lane through
 * InstitutionServices and then stores the advance. The state has to be started first, and a step
 * does work only while its status is "active". Failures are returned as report text for the caller
 * to show. The development lane and the status report share one test for active workflows, so they
 * agree on what counts.
 */
#include "frobbits/institution.hpp"

#include <algorithm>

#include "frobbits/evolution.hpp"
#include "frobbits/institution/academy.hpp"
#include "frobbits/institution/scrapheap.hpp"
#include "frobbits/router/services.hpp"
#include "frobbits/routes/jobs.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workflow/store/current.hpp"

namespace frobbits::institution {

// C++ remainders take the sign of the cursor, so one addition of n brings -3..-1 into range.
// Cursor 5 gives index 1, academy; cursor -1 gives -1 + 4 = 3, scrapheap.
std::string_view laneOf(std::int64_t cursor) {
  const std::int64_t n = static_cast<std::int64_t>(institutionLanes.size());
  std::int64_t index = cursor % n;
  if (index < 0) index += n;
  return institutionLanes[static_cast<std::size_t>(index)];
}

// The handlers are matched to the struct's fields by position, so their order must follow the
// declaration.
InstitutionServices realInstitutionServices() {
  return InstitutionServices{
      [](const std::string& id) { return router::workflowContinue({id}); },
      [] { return academyAutoStep(); },
      [](std::string_view maximum) { return evolution::evolutionStepRoute(maximum); },
      [] { return scrapheapAutoStep(); },
      [] { return evolution::evolutionStatusRoute(); }};
}

bool activeDevelopmentWorkflow(const workflow::AccelerateWorkflow& w) {
  return w.workflowSourceKind == "development" && (w.workflowState == workflow::WorkflowState::WorkflowPending ||
                                                   w.workflowState == workflow::WorkflowState::WorkflowRunning);
}

// next-lane is worked out from the cursor at render time and is not a stored value, so it names
// the lane the next step will run.
std::string renderInstitutionState(const InstitutionState& s) {
  return "status: " + s.institutionStatus + "\nnext-lane: " + std::string(laneOf(s.institutionCursor)) +
         "\ncycles: " + std::to_string(s.institutionCycles) + "\nlast-action: " + s.institutionLastAction +
         "\nupdated: " + s.institutionUpdated + "\n";
}

namespace {

// Report items: each followed by one line feed (a block that ends in one keeps it).
std::string items(std::initializer_list<std::string> parts) {
  std::string out;
  for (const auto& part : parts) out += part + "\n";
  return out;
}

}  // namespace

// Continues a single workflow per step: the active one with the smallest workflowUpdatedAt. The
// stable sort leaves workflows with equal stamps in store order.
std::string runDevelopmentLane(const InstitutionServices& services) {
  const auto workflows = workflow::store::readWorkflows();
  if (!workflows) return "institution-development: unavailable\nerror: " + workflows.error();
  std::vector<workflow::AccelerateWorkflow> active;
  for (const auto& w : *workflows)
    if (activeDevelopmentWorkflow(w)) active.push_back(w);
  std::stable_sort(active.begin(), active.end(), [](const auto& a, const auto& b) {
    return a.workflowUpdatedAt < b.workflowUpdatedAt;
  });
  if (active.empty()) return "institution-development: idle; no active delegated development workflow";
  return services.workflowContinue(active.front().workflowId);
}

// The names compared here must match institutionLanes. A lane added there without a branch here
// would yield the unknown-lane text, and the step would still advance past it.
std::string runLane(std::string_view lane, const InstitutionServices& services) {
  if (lane == "development") return runDevelopmentLane(services);
  if (lane == "academy") return services.academyStep();
  if (lane == "production") return services.evolutionStep("6");
  if (lane == "scrapheap") return services.scrapheapStep();
  return "unknown institution lane: " + std::string(lane);
}

std::string institutionStartRoute(std::string_view allocation) {
  const auto calls = routes::parsePositiveInt(allocation);
  if (!calls) return "institution-start expects a positive provider-call allocation";
  if (const auto ready = workboard::ensureWorkboardReady(); !ready)
    return "institution-start: environment unavailable\nerror: " + ready.error();
  // Both starts are attempted before either result is examined. A session that cannot be opened
  // does not fail the command; its error appears as a note under "retained".
  const auto state = startInstitution();
  const auto session = evolution::startEvolutionSession(*calls);
  if (!state) return "institution-start: failed\nerror: " + state.error();
  const std::string sessionPart = session ? evolution::renderSession("evolution-session: ok", *session)
                                          : "evolution-session: retained\nnote: " + session.error();
  return items({"institution-start: ok", renderInstitutionState(*state), sessionPart});
}

std::string institutionStepRoute(const InstitutionServices& services) {
  const auto state = readInstitutionState();
  if (!state) return "institution-step: unavailable\nerror: " + state.error();
  if (!state->has_value()) return "institution-step: not started; run institution-start <provider-calls>";
  if ((*state)->institutionStatus != "active") return "institution-step: institution is " + (*state)->institutionStatus;
  const std::string lane(laneOf((*state)->institutionCursor));
  const auto report = runLane(lane, services);
  // The advance comes after the lane has run and does not depend on its report. If storing it
  // fails, the lane's report is still returned, with the error in place of the state block.
  const auto advanced = advanceInstitution(lane);
  return items({"institution-step: ok", "lane: " + lane, report,
                advanced ? renderInstitutionState(*advanced) : "state: failed\nerror: " + advanced.error()});
}

std::string institutionRunRoute(std::string_view count, const InstitutionServices& services) {
  const auto n = routes::parsePositiveInt(count);
  if (!n) return "institution-run expects a positive cycle count";
  std::string out = "institution-run: completed " + std::to_string(*n) + " persisted cycles\n";
  // Each pass reads the persisted state afresh, so the advance stored by one step selects the lane
  // of the next: cursors 2, 3 and 4 give production, scrapheap and development.
  for (std::int64_t i = 0; i < *n; ++i) out += institutionStepRoute(services) + "\n";
  return out;
}

std::string institutionStopRoute() {
  const auto stopped = stopInstitution();
  if (!stopped) return "institution-stop: failed\nerror: " + stopped.error();
  return "institution-stop: ok\n" + renderInstitutionState(*stopped);
}

std::string institutionStatusRoute(const InstitutionServices& services) {
  const auto state = readInstitutionState();
  const auto workflows = workflow::store::readWorkflows();
  const auto evolutionStatus = services.evolutionStatus();
  if (!state) return "institution-status: unavailable\nerror: " + state.error();
  if (!state->has_value()) return "institution-status: not-started";
  std::int64_t active = 0;
  if (workflows)
    for (const auto& w : *workflows)
      if (activeDevelopmentWorkflow(w)) ++active;
  // The state block already ends in a line feed and items adds another, so a blank line follows
  // it.
  return items({"institution-status: ok", renderInstitutionState(**state),
                "active-development-workflows: " + std::to_string(active), evolutionStatus});
}

}  // namespace frobbits::institution
