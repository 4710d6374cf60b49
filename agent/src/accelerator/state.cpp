/*
 * Builds and edits accelerator records by value: each edit copies its argument, changes the copy
 * and returns it, so callers must keep the result. A state starts in makeState, which numbers its
 * slots and gives each an empty cell for every agent. Later changes to a single track go through
 * replaceAgent, which runs the caller's update function on the stored cell. Text forms are handed
 * on to corvane::textform.
 */
#include "accelerator/state.hpp"

#include <algorithm>

namespace accelerator {

void appendTextForm(int prec, const AgentCell& value, std::string& out) {
  corvane::textform::showsPrec(out, prec, value);
}
void appendTextForm(int prec, const Slot& value, std::string& out) { corvane::textform::showsPrec(out, prec, value); }
void appendTextForm(int prec, const State& value, std::string& out) {
  corvane::textform::showsPrec(out, prec, value);
}
std::string textForm(const AgentCell& value) { return corvane::textform::show(value); }
std::string textForm(const Slot& value) { return corvane::textform::show(value); }
std::string textForm(const State& value) { return corvane::textform::show(value); }
std::string textFormList(const std::vector<AgentCell>& values) { return corvane::textform::show(values); }
std::string textFormList(const std::vector<Slot>& values) { return corvane::textform::show(values); }
std::string textFormList(const std::vector<State>& values) { return corvane::textform::show(values); }

State replaceSlot(std::int64_t index, const std::function<Slot(const Slot&)>& transform, const State& state) {
  State out = state;
  for (auto& slot : out.stateSlots) {
    // The transform returns a whole new slot, so fields it does not carry over from its argument
    // are lost.
    if (slot.slotIndex == index) slot = transform(slot);
  }
  return out;
}

Slot updateSlot(const std::optional<std::string>& objective, const std::optional<std::string>& status,
                const Slot& slot) {
  Slot out = slot;
  // An absent value keeps the field; a present but empty string clears it.
  if (objective) out.slotObjective = *objective;
  if (status) out.slotStatus = *status;
  return out;
}

AgentCell updateCell(const std::optional<std::string>& responsibility,
                     const std::optional<std::vector<std::string>>& ownedPaths,
                     const std::optional<std::string>& lookahead, const std::optional<std::string>& plan,
                     const std::optional<std::string>& patchGoal, const std::optional<std::string>& notes,
                     const AgentCell& cell) {
  AgentCell out = cell;
  if (responsibility) out.cellResponsibility = *responsibility;
  // A present but empty list removes all owned paths, unlike an absent one, which keeps them.
  if (ownedPaths) out.cellOwnedPaths = *ownedPaths;
  if (lookahead) out.cellLookahead = *lookahead;
  if (plan) out.cellPlan = *plan;
  if (patchGoal) out.cellPatchGoal = *patchGoal;
  if (notes) out.cellNotes = *notes;
  return out;
}

const AgentCell& emptyCell() {
  // One shared cell, built on first use; callers get a const reference and must copy it to change
  // it.
  static const AgentCell cell{};
  return cell;
}

Slot emptySlot(std::int64_t index, const std::vector<std::string>& agents) {
  Slot slot{index, "", "open", {}};
  slot.slotAgents.reserve(agents.size());
  for (const auto& name : agents) slot.slotAgents.emplace_back(name, emptyCell());
  return slot;
}

State makeState(const std::string& createdAt, const std::string& wemble, const std::string& quessel,
                const std::string& name, const std::vector<std::string>& agents, std::int64_t slotCount,
                const std::string& globalObjective) {
  State state;
  state.stateFormat = std::string(formatTag);
  state.stateName = name;
  state.stateWemble = wemble;
  state.stateQuessel = quessel;
  state.stateCreatedAt = createdAt;
  state.stateUpdatedAt = createdAt;
  state.stateCursorSlot = 1;
  state.stateAgents = agents;
  state.stateGlobalObjective = globalObjective;
  state.stateRules = {
      "Each agent keeps a distinct responsibility track.",
      "For every turn, each agent maintains current implementation, next-slot complete plan, and plus-two "
      "lookahead.",
      "Compile or verification failures enter an attempt loop for the same slot.",
      "A slot advances only after every active agent has an accepted patch or is explicitly marked skipped.",
      "JSON landing records replay history; lane propagation belongs to audited amalgamation.",
  };
  // The count is raised to 1 before the cast below, since a negative one would become a huge
  // reservation; 0 and -3 both give one slot.
  const std::int64_t n = slotCount >= 1 ? slotCount : 1;
  state.stateSlots.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 1; i <= n; ++i) state.stateSlots.push_back(emptySlot(i, agents));
  return state;
}

State replaceAgent(std::int64_t slotIndex, const std::string& agent,
                   const std::function<AgentCell(const AgentCell&)>& update, const State& state) {
  State out = state;
  // The list is extended before any slot is looked at, so the agent is added even when no slot has
  // the index.
  if (std::find(out.stateAgents.begin(), out.stateAgents.end(), agent) == out.stateAgents.end()) {
    out.stateAgents.push_back(agent);
  }
  for (auto& slot : out.stateSlots) {
    if (slot.slotIndex != slotIndex) continue;
    bool found = false;
    for (auto& pair : slot.slotAgents) {
      if (pair.first == agent) {
        pair.second = update(pair.second);
        found = true;
      }
    }
    // The append waits until the loop over the pairs is done, since growing the vector inside it
    // would invalidate the loop's iterators. The update then starts from an empty cell.
    if (!found) slot.slotAgents.emplace_back(agent, update(emptyCell()));
  }
  return out;
}

}  // namespace accelerator
