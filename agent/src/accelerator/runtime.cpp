/*
 * Turns a linear plan into a state of numbered slots and carries it through landings, failed
 * attempts and advances. Cadence texts come from one list of objectives read at zero-based
 * positions, so a slot numbered from 1 finds its successor at its own number. Acceptance and
 * attempt records go in through replaceAgent, advanceWhenReady moves the cursor once the slot is
 * ready, and the renderers only read. Callers must carry the returned state into the next call, as
 * the one passed in stays unchanged.
 */
#include "accelerator/runtime.hpp"

#include <algorithm>
#include <limits>

#include "accelerator/state_file.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/text.hpp"
#include "frobbits/text.hpp"

namespace accelerator {

namespace {

// The objective at a position of the list, or nothing for a position outside it.
const std::string* objectiveAt(const std::vector<std::string>& objectives, std::int64_t position) {
  // The pointer reaches into the caller's list, so it holds only while that list lives unchanged.
  if (position < 0 || static_cast<std::uint64_t>(position) >= objectives.size()) return nullptr;
  return &objectives[static_cast<std::size_t>(position)];
}

std::vector<std::string> objectivesByIndex(const std::vector<Slot>& slots) {
  std::vector<const Slot*> ordered;
  ordered.reserve(slots.size());
  for (const auto& s : slots) ordered.push_back(&s);
  // The stable sort keeps slots that share an index in their list order; only pointers move, not
  // the slots.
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
  // Slot numbers start at 1 and list positions at 0, so position i is the slot after slot i. With
  // objectives A, B, C, slot 1 plans B and looks ahead to C, slot 2 plans C with a terminal
  // lookahead, and slot 3 gets both closing texts.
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
  // Objectives are taken from the slots, not from the plan, so a changed objective reaches the
  // texts of the slots before it. Position and number agree only while the indexes run from 1
  // without gaps or repeats: with indexes 1 and 3, slot 1 reads position 1 and so plans slot 3's
  // objective.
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
  // Each cell is replaced whole, so attempts or an acceptance held before are lost; this suits
  // fresh slots, not ones already worked on.
  for (auto& [name, cell] : out.slotAgents) cell = seedCell(plan, slot.slotIndex, objective, name);
  return out;
}

State linearStateFromSpec(const LinearPlanSpec& plan, const std::string& stamp) {
  const std::vector<std::string> agents = effectiveAgents(plan);
  // Counting one slot for a plan without steps gives the cursor, which starts on 1, a slot to
  // stand on.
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
    // k passes the end of the steps only for a plan without any, whose single slot then gets an
    // empty objective.
    const std::string objective = k < plan.planSteps.size() ? plan.planSteps[k] : std::string();
    // The cadence must follow the filling, as seedCell also writes plan and lookahead texts and
    // the ones built here replace them. Step k belongs to slot k + 1.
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
  // The captured record is used before this call returns, once for each pair of that name. A slot
  // number that matches nothing leaves the slots as they were, yet the agent still joins
  // stateAgents.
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
  // Only the attempts grow; the acceptance, slot status and cursor keep their values, so a failure
  // by itself neither reopens a track nor advances the slot.
  return replaceAgent(slot, agent, [&](const AgentCell& cell) {
    AgentCell out = cell;
    out.cellAttempts.push_back(record);
    return out;
  }, state);
}

}  // namespace accelerator

namespace accelerator {

State acceptFirmSlotLand(const std::string& agent, std::int64_t index, const std::string& patch,
                         const std::string& note, const std::string& now, const State& state) {
  const Slot* slot = findSlotPtr(index, state);
  if (!slot) return acceptAgentSlot(agent, index, patch, note, now, state);
  // The names are those the slot held before the landing. With tracks a, b and c, a landing by a
  // marks a accepted and b and c skipped, even if b had an acceptance of its own. A lander new to
  // the slot is appended by acceptAgentSlot.
  const SlotAgents before = slot->slotAgents;
  State out = acceptAgentSlot(agent, index, patch, note, now, state);
  const Json skip = jobject({
      {"created_at", jstring(now)},
      {"status", jstring("skipped")},
      {"patch", jnull()},
      {"json_patch_sha256", jnull()},
      {"ledger_path", jnull()},
      {"sequence", jnull()},
      {"note", jstring("skipped after firm land by " + agent)},
  });
  auto markSkipped = [&](const AgentCell& cell) {
    AgentCell c = cell;
    c.cellAccepted = skip;
    return c;
  };
  for (const auto& [name, cell] : before) {
    if (name != agent) out = replaceAgent(index, name, markSkipped, out);
  }
  return out;
}

std::pair<State, bool> advanceWhenReady(const State& state) {
  const std::int64_t k = state.stateCursorSlot;
  const Slot* cursor = findSlotPtr(k, state);
  if (!cursor || !slotReady(*cursor)) return {state, false};
  // An advance takes the cursor at most one past the slot count. With slots 1 to 3, leaving slot 3
  // sets it to 4, where the next call finds no slot and reports false. The bound also keeps k + 1
  // from overflowing.
  if (k > static_cast<std::int64_t>(state.stateSlots.size())) return {state, false};
  State out = state;
  out.stateCursorSlot = k + 1;
  for (auto& slot : out.stateSlots) {
    if (slot.slotIndex == k) slot.slotStatus = "complete";
  }
  return {applyThreeStageCadence(out), true};
}

std::vector<std::string> collisionSummary(const State& state) {
  std::vector<std::string> lines;
  for (const auto& slot : state.stateSlots) {
    // Each slot is checked by itself, so a path owned by two agents in different slots makes no
    // line.
    for (const auto& [path, names] : detectPathCollisions(slot)) {
      lines.push_back("slot " + std::to_string(slot.slotIndex) + ": " + path + " -> " + frobbits::joinWith(", ", names));
    }
  }
  return lines;
}

std::string renderStateStatus(const State& state) {
  std::string out = renderStatus(true, state);
  out += '\n';
  if (const Slot* cursor = findSlotPtr(state.stateCursorSlot, state)) {
    std::vector<std::string> names;
    for (const auto& entry : cursor->slotAgents) names.push_back(entry.first);
    out += "cadence: n=" + std::to_string(cursor->slotIndex) + " objective=" + cursor->slotObjective +
           "; agents=" + frobbits::joinWith(",", names);
  } else {
    // This is also the normal end: after the last slot completes, the cursor stands one past it.
    out += "cadence: cursor slot missing";
  }
  out += '\n';
  const std::vector<std::string> collisions = collisionSummary(state);
  if (collisions.empty()) {
    out += "path-collisions: none";
  } else {
    out += "path-collisions:\n";
    for (const auto& line : collisions) out += "  " + line + "\n";
  }
  out += '\n';
  return out;
}

std::vector<PathCollision> collisionsAtCursor(const State& state) {
  const Slot* cursor = findSlotPtr(state.stateCursorSlot, state);
  return cursor ? detectPathCollisions(*cursor) : std::vector<PathCollision>{};
}

std::string renderCadencePacket(const State& state, const std::string& agent) {
  const std::int64_t n = state.stateCursorSlot;
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  // A number past the largest integer names no slot.
  const Slot* next = n < kLargest ? findSlotPtr(n + 1, state) : nullptr;
  // Two numbers of room are needed: at the largest integer less one, n + 1 can still be formed but
  // n + 2 would overflow.
  const Slot* afterNext = n < kLargest - 1 ? findSlotPtr(n + 2, state) : nullptr;
  const Slot* cursor = findSlotPtr(n, state);
  std::vector<std::string> lines = {
      "=== accelerator cadence packet ===",
      "format: QX_FORK_ACCELERATOR_V1",
      "name: " + state.stateName,
      std::string("mode: ") + (state.stateAgents.size() > 1 ? "multi-agent" : "single-agent"),
      "agents: " + frobbits::joinWith(", ", state.stateAgents),
      "global-objective: " + state.stateGlobalObjective,
  };
  const std::string number = std::to_string(n);
  if (!cursor) {
    lines.push_back("cursor-slot: " + number + " (missing)");
  } else {
    const AgentCell* cell = nullptr;
    std::vector<std::string> tracks;
    for (const auto& [name, c] : cursor->slotAgents) {
      tracks.push_back(name);
      // A name may occur twice in a slot; the first pair supplies the cell, while every name still
      // goes into tracks.
      if (!cell && name == agent) cell = &c;
    }
    if (!cell) {
      lines.push_back("cursor-slot: " + number);
      lines.push_back("agent: " + agent + " (not on this slot track)");
      lines.push_back("slot-objective: " + cursor->slotObjective);
      lines.push_back("tracks: " + frobbits::joinWith(", ", tracks));
    } else {
      lines.push_back("cursor-slot: " + number + " (n)");
      lines.push_back("agent: " + agent);
      lines.push_back("slot-objective (n): " + cursor->slotObjective);
      lines.push_back("responsibility: " + cell->cellResponsibility);
      lines.push_back("owned-paths: " + frobbits::joinWith(", ", cell->cellOwnedPaths));
      lines.push_back("patch-goal: " + cell->cellPatchGoal);
      lines.push_back("plan (n+1): " + cell->cellPlan);
      lines.push_back("lookahead (n+2): " + cell->cellLookahead);
      lines.push_back("attempts: " + std::to_string(cell->cellAttempts.size()));
      lines.push_back("accepted: " + acceptedStatus(*cell));
    }
  }
  // These two are looked up by slot number now, while the cell's plan and lookahead are stored
  // texts, so they can differ if an objective changed since the cadence was last written.
  lines.push_back("next-slot-objective (n+1 source): " + (next ? next->slotObjective : std::string("(none)")));
  lines.push_back("lookahead-slot-objective (n+2 source): " +
                  (afterNext ? afterNext->slotObjective : std::string("(none)")));
  const std::vector<PathCollision> collisions = cursor ? detectPathCollisions(*cursor) : std::vector<PathCollision>{};
  if (collisions.empty()) {
    lines.push_back("path-collisions-at-cursor: none");
  } else {
    lines.push_back("path-collisions-at-cursor:");
    for (const auto& [path, names] : collisions) lines.push_back("  " + path + " -> " + frobbits::joinWith(", ", names));
  }
  lines.push_back("Only act on owned_paths. Coordinate collisions before land.");
  lines.push_back("=== end cadence packet ===");
  return corvane::joinLines(lines);
}

}  // namespace accelerator
