#include "accelerator/runtime.hpp"

#include <algorithm>
#include <limits>

#include "accelerator/state_file.hpp"
#include "corvane/core/paths.hpp"

namespace accelerator {

namespace {

// The objective at a position of the list, or nothing for a position outside it.
const std::string* objectiveAt(const std::vector<std::string>& objectives, std::int64_t position) {
  if (position < 0 || static_cast<std::uint64_t>(position) >= objectives.size()) return nullptr;
  return &objectives[static_cast<std::size_t>(position)];
}

std::vector<std::string> objectivesByIndex(const std::vector<Slot>& slots) {
  std::vector<const Slot*> ordered;
  ordered.reserve(slots.size());
  for (const auto& s : slots) ordered.push_back(&s);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const Slot* a, const Slot* b) { return a->slotIndex < b->slotIndex; });
  std::vector<std::string> out;
  out.reserve(ordered.size());
  for (const Slot* s : ordered) out.push_back(s->slotObjective);
  return out;
}

}  // namespace

Slot applyThreeStageCadenceSlot(const std::vector<std::string>& objectives, const Slot& slot) {
  const std::int64_t i = slot.slotIndex;
  const std::string* next = objectiveAt(objectives, i);
  // The largest index has no successor: test before forming i + 1.
  const std::string* afterNext =
      i == std::numeric_limits<std::int64_t>::max() ? nullptr : objectiveAt(objectives, i + 1);
  const std::string plan = next ? "n+1 plan for next slot: " + *next
                                : "n+1 plan: no further slot; prepare land evidence and stop conditions.";
  const std::string lookahead = afterNext
                                    ? "n+2 lookahead: " + *afterNext + ". Name blockers, deps, and stop conditions."
                                    : "n+2 lookahead: terminal after next; residual risk and stop conditions.";
  Slot out = slot;
  for (auto& [name, cell] : out.slotAgents) {
    cell.cellPlan = plan;
    cell.cellLookahead = lookahead;
  }
  return out;
}

State applyThreeStageCadence(const State& state) {
  const std::vector<std::string> objectives = objectivesByIndex(state.stateSlots);
  State out = state;
  for (auto& slot : out.stateSlots) slot = applyThreeStageCadenceSlot(objectives, slot);
  return out;
}

AgentCell seedCell(const LinearPlanSpec& plan, std::int64_t index, const std::string& step, const std::string& agent) {
  AgentCell cell;
  cell.cellResponsibility = step;
  cell.cellOwnedPaths = ownedPathsForAgent(plan, agent);
  cell.cellLookahead = cadenceLookaheadText(plan, index);
  cell.cellPlan = cadencePlanText(plan, index);
  cell.cellPatchGoal = step;
  cell.cellNotes = "seeded from Accelerator.Runtime linear plan; agent=" + agent + "; cadence n/n+1/n+2";
  return cell;
}

Slot fillSlot(const LinearPlanSpec& plan, const Slot& slot, const std::string& objective) {
  Slot out = slot;
  out.slotObjective = objective;
  out.slotStatus = "open";
  for (auto& [name, cell] : out.slotAgents) cell = seedCell(plan, slot.slotIndex, objective, name);
  return out;
}

State linearStateFromSpec(const LinearPlanSpec& plan, const std::string& stamp) {
  const std::vector<std::string> agents = effectiveAgents(plan);
  const std::int64_t count = plan.planSteps.empty() ? 1 : static_cast<std::int64_t>(plan.planSteps.size());
  State state = makeState(stamp, plan.planWemble, plan.planQuessel, plan.planName, agents, count,
                          plan.planGlobalObjective);
  std::vector<std::string> rules = plan.planRules;
  rules.push_back("Cadence: implement slot n; keep complete plan for n+1; keep n+2 lookahead.");
  rules.push_back(agents.size() >= 2 ? "Multi-agent: distinct owned_paths per track; resolve collisions before land."
                                     : "Single-agent linear bounty track.");
  rules.insert(rules.end(), state.stateRules.begin(), state.stateRules.end());
  state.stateRules = std::move(rules);
  for (std::size_t k = 0; k < state.stateSlots.size(); ++k) {
    const std::string objective = k < plan.planSteps.size() ? plan.planSteps[k] : std::string();
    state.stateSlots[k] =
        applyThreeStageCadenceSlot(plan.planSteps, fillSlot(plan, state.stateSlots[k], objective));
  }
  return state;
}

std::string statePathUnder(std::string_view base, std::string_view wemble, std::string_view quessel,
                           std::string_view name) {
  using corvane::paths::join;
  return join(join(join(join(base, "accelerators"), wemble), quessel), std::string(name) + ".json");
}

void writeState(const std::string& path, const State& state) { saveState(path, state); }

State acceptAgentSlot(const std::string& agent, std::int64_t slot, const std::string& patch, const std::string& note,
                      const std::string& stamp, const State& state) {
  const Json record = jobject({
      {"created_at", jstring(stamp)},
      {"status", jstring("accepted")},
      {"patch", jstring(patch)},
      {"json_patch_sha256", jnull()},
      {"ledger_path", jnull()},
      {"sequence", jnull()},
      {"note", jstring(note)},
  });
  return replaceAgent(slot, agent, [&](const AgentCell& cell) {
    AgentCell out = cell;
    out.cellAccepted = record;
    return out;
  }, state);
}

State recordFailedAttempt(const std::string& agent, std::int64_t slot, const std::string& status,
                          const std::string& patch, const std::string& error, const std::string& stamp,
                          const State& state) {
  const Json record = jobject({
      {"created_at", jstring(stamp)},
      {"status", jstring(status)},
      {"patch", jstring(patch)},
      {"json_patch_sha256", jnull()},
      {"verification", jnull()},
      {"error", jstring(error)},
      {"note", jstring(error)},
  });
  return replaceAgent(slot, agent, [&](const AgentCell& cell) {
    AgentCell out = cell;
    out.cellAttempts.push_back(record);
    return out;
  }, state);
}

}  // namespace accelerator
