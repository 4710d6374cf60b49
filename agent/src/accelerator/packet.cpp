/*
 * Builds the text handed to one agent for one slot by finding the slot, then the agent's cell in
 * it, and joining their fields with the state's heading data.
 */
#include "accelerator/packet.hpp"

#include "accelerator/status.hpp"
#include "frobbits/text.hpp"

namespace accelerator {

std::string renderPacket(std::int64_t slot, const std::string& agent, const State& state) {
  const std::string number = std::to_string(slot);
  const Slot* found = findSlotPtr(slot, state);
  if (!found) return "unknown slot: " + number;
  // The pointer refers into the slot's own agent list, so nothing is copied. It stays null when no
  // name matches exactly, which selects the refusal below.
  const AgentCell* cell = nullptr;
  for (const auto& [name, c] : found->slotAgents) {
    if (name == agent) {
      cell = &c;
      break;
    }
  }
  if (!cell) return "agent " + agent + " is not active in slot " + number;
  return state.stateWemble + "/" + state.stateQuessel + " " + state.stateName + " slot " + number + " agent " + agent +
         "\n" + "objective: " + found->slotObjective + "\n" + "responsibility: " + cell->cellResponsibility + "\n" +
         "owned paths: " + frobbits::joinWith(", ", cell->cellOwnedPaths) + "\n" + "patch goal: " + cell->cellPatchGoal +
         "\n" + "plan: " + cell->cellPlan + "\n" + "lookahead: " + cell->cellLookahead + "\n" +
         "notes: " + cell->cellNotes + "\n";
}

}  // namespace accelerator
