#pragma once
// The runtime side of a linear plan: the fresh state a plan becomes, the three-stage cadence
// texts every cell carries (the work of slot n, the complete plan for n+1, a lookahead to
// n+2), and the acceptance and attempt records of a track. All pure except `writeState`.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "accelerator/pallex_plan.hpp"
#include "accelerator/state.hpp"
#include "accelerator/status.hpp"

namespace accelerator {

// Cursor on slot 1, one slot per step (one for a plan without steps), the plan's rules then
// the cadence rules, cells seeded and their cadence texts written.
State linearStateFromSpec(const LinearPlanSpec& plan, const std::string& stamp);
// Rewrites every cell's n+1 and n+2 texts from the objectives in ascending index order.
State applyThreeStageCadence(const State& state);
Slot applyThreeStageCadenceSlot(const std::vector<std::string>& objectives, const Slot& slot);
Slot fillSlot(const LinearPlanSpec& plan, const Slot& slot, const std::string& objective);
AgentCell seedCell(const LinearPlanSpec& plan, std::int64_t index, const std::string& step, const std::string& agent);
// base/accelerators/<wemble>/<quessel>/<name>.json
std::string statePathUnder(std::string_view base, std::string_view wemble, std::string_view quessel,
                           std::string_view name);
void writeState(const std::string& path, const State& state);

// The track's acceptance record replaces whatever it held.
State acceptAgentSlot(const std::string& agent, std::int64_t slot, const std::string& patch, const std::string& note,
                      const std::string& stamp, const State& state);
// An attempt record appended to the track's attempts.
State recordFailedAttempt(const std::string& agent, std::int64_t slot, const std::string& status,
                          const std::string& patch, const std::string& error, const std::string& stamp,
                          const State& state);

// A firm's landing: the lander's track accepted in every slot of the index, every other
// track the first such slot held before marked skipped.
State acceptFirmSlotLand(const std::string& agent, std::int64_t index, const std::string& patch,
                         const std::string& note, const std::string& now, const State& state);
// Once every track of the cursor slot is settled: that slot "complete", the cursor one on,
// the cadence rewritten. The flag says whether the cursor moved.
std::pair<State, bool> advanceWhenReady(const State& state);
// "slot <i>: <path> -> <a>, <b>" for every collision of every slot.
std::vector<std::string> collisionSummary(const State& state);
// The status of all slots, the cadence line of the cursor slot and the collision block.
std::string renderStateStatus(const State& state);
// The block that closes a working agent's stage prompt: where the accelerator stands and
// what the agent's own track in the cursor slot asks of it.
std::string renderCadencePacket(const State& state, const std::string& agent);
std::vector<PathCollision> collisionsAtCursor(const State& state);

}  // namespace accelerator
