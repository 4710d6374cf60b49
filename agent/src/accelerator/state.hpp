#pragma once
// The records of one accelerator: the whole plan (`State`), one numbered step of it (`Slot`)
// and one agent's track in one step (`AgentCell`). Plain values: every operation returns a new
// record and copies the fields it does not replace; none touches a time stamp.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "accelerator/json.hpp"
#include "corvane/core/textform.hpp"

namespace accelerator {

struct AgentCell {
  std::string cellResponsibility;
  std::vector<std::string> cellOwnedPaths;
  std::string cellLookahead;  // n+2
  std::string cellPlan;       // n+1
  std::string cellPatchGoal;
  std::vector<Json> cellAttempts;  // oldest first
  Json cellAccepted;               // null while the track is open
  std::string cellNotes;
};
CORVANE_RECORD(AgentCell, cellResponsibility, cellOwnedPaths, cellLookahead, cellPlan, cellPatchGoal, cellAttempts,
               cellAccepted, cellNotes)

// A slot's tracks in the order they were added; a name may occur twice.
using SlotAgents = std::vector<std::pair<std::string, AgentCell>>;

struct Slot {
  std::int64_t slotIndex = 0;
  std::string slotObjective;
  std::string slotStatus;
  SlotAgents slotAgents;
};
CORVANE_RECORD(Slot, slotIndex, slotObjective, slotStatus, slotAgents)

struct State {
  std::string stateFormat;
  std::string stateName;
  std::string stateWemble;
  std::string stateQuessel;
  std::string stateCreatedAt;
  std::string stateUpdatedAt;
  std::int64_t stateCursorSlot = 0;
  std::vector<std::string> stateAgents;
  std::string stateGlobalObjective;
  std::vector<std::string> stateRules;
  std::vector<Slot> stateSlots;
};
CORVANE_RECORD(State, stateFormat, stateName, stateWemble, stateQuessel, stateCreatedAt, stateUpdatedAt,
               stateCursorSlot, stateAgents, stateGlobalObjective, stateRules, stateSlots)

void appendTextForm(int prec, const AgentCell& value, std::string& out);
void appendTextForm(int prec, const Slot& value, std::string& out);
void appendTextForm(int prec, const State& value, std::string& out);
std::string textForm(const AgentCell& value);
std::string textForm(const Slot& value);
std::string textForm(const State& value);
std::string textFormList(const std::vector<AgentCell>& values);
std::string textFormList(const std::vector<Slot>& values);
std::string textFormList(const std::vector<State>& values);

// The one format tag of every accelerator state.
inline constexpr std::string_view formatTag = "QX_FORK_ACCELERATOR_V1";

// Every slot carrying `index` is replaced by the transform's result; all else is copied.
State replaceSlot(std::int64_t index, const std::function<Slot(const Slot&)>& transform, const State& state);
Slot updateSlot(const std::optional<std::string>& objective, const std::optional<std::string>& status,
                const Slot& slot);
// Attempts and acceptance are never touched here; the notes come sixth.
AgentCell updateCell(const std::optional<std::string>& responsibility,
                     const std::optional<std::vector<std::string>>& ownedPaths,
                     const std::optional<std::string>& lookahead, const std::optional<std::string>& plan,
                     const std::optional<std::string>& patchGoal, const std::optional<std::string>& notes,
                     const AgentCell& cell);

const AgentCell& emptyCell();
Slot emptySlot(std::int64_t index, const std::vector<std::string>& agents);
// A state of max(slotCount, 1) open slots numbered from 1, the cursor on 1, both stamps
// `createdAt`, and the five working rules.
State makeState(const std::string& createdAt, const std::string& wemble, const std::string& quessel,
                const std::string& name, const std::vector<std::string>& agents, std::int64_t slotCount,
                const std::string& globalObjective);
// The agent joins `stateAgents` if new; in every slot with the index, every pair of that name
// is updated, or one is appended to that slot.
State replaceAgent(std::int64_t slotIndex, const std::string& agent,
                   const std::function<AgentCell(const AgentCell&)>& update, const State& state);

}  // namespace accelerator
