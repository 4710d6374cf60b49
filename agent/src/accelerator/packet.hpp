#pragma once
// The work packet of one agent for one slot: eight labelled lines, or a one-line refusal.
#include <cstdint>
#include <string>

#include "accelerator/state.hpp"

namespace accelerator {

// "unknown slot: <n>" or "agent <a> is not active in slot <n>" (no line feed), else the
// packet, every line ended by a line feed.
std::string renderPacket(std::int64_t slot, const std::string& agent, const State& state);

}  // namespace accelerator
