#pragma once
// Read-only views over an accelerator state: the status report, how far each track has got,
// whether a slot is settled, and the owned paths that two or more tracks of a slot claim.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accelerator/state.hpp"

namespace accelerator {

// A path and the agents of one slot whose tracks own it, in track order (two or more).
using PathCollision = std::pair<std::string, std::vector<std::string>>;

// The first slot with the index, in stored order.
std::optional<Slot> findSlot(std::int64_t index, const State& state);
const Slot* findSlotPtr(std::int64_t index, const State& state);

// Header, format and objective lines, then the block of every slot (all) or of the cursor
// slot alone; every line ends with a line feed.
std::string renderStatus(bool allSlots, const State& state);
std::vector<std::string> renderSlotStatus(const Slot& slot);
std::string renderAgentStatus(const std::pair<std::string, AgentCell>& entry);
// "open" for anything but an object, else its first "status" text, else "accepted".
std::string acceptedStatus(const AgentCell& cell);
// The status text of the last attempt: "none" without one or for a non-object, "unknown"
// without a status text.
std::string latestAttemptStatus(const AgentCell& cell);
bool acceptedOrSkipped(const AgentCell& cell);
bool slotReady(const Slot& slot);
// Distinct owned paths in code-point order, each with its owners by entry position (a name
// held twice is listed twice); only paths with two or more owners.
std::vector<PathCollision> detectPathCollisions(const Slot& slot);
// "  collision: <path> -> <a>, <b>"
std::string renderCollision(const PathCollision& collision);

}  // namespace accelerator
