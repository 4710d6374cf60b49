/*
 * Derives a readable report and a few yes-or-no answers from a state without changing it. The
 * status of a track is never stored on its own but read from the JSON of its accepted value and
 * its last attempt, and both the readiness test and the report build on those readings. The report
 * goes from state to slot to agent line, with the path collisions of a slot after its agents.
 */
#include "accelerator/status.hpp"

#include <map>

#include "frobbits/text.hpp"

namespace accelerator {

namespace {

// The first "status" member of an object value, or nullptr.
const Json* statusMember(const Json& value) {
  const auto* o = value.get<JObject>();
  return o ? findMember(o->members, "status") : nullptr;
}

}  // namespace

// The pointer goes into the state's own slot vector, so it holds only while the state lives and
// that vector is not changed.
const Slot* findSlotPtr(std::int64_t index, const State& state) {
  for (const auto& slot : state.stateSlots) {
    if (slot.slotIndex == index) return &slot;
  }
  return nullptr;
}

// Returns a copy, which stays usable after the state is gone.
std::optional<Slot> findSlot(std::int64_t index, const State& state) {
  if (const Slot* s = findSlotPtr(index, state)) return *s;
  return std::nullopt;
}

// A null value gives "open", {"status":"skipped"} gives "skipped", and both {} and {"status":5}
// give "accepted", since a status that is not a string counts as absent.
std::string acceptedStatus(const AgentCell& cell) {
  if (!cell.cellAccepted.get<JObject>()) return "open";
  const Json* status = statusMember(cell.cellAccepted);
  if (status) {
    if (const auto* s = status->get<JString>()) return s->text;
  }
  return "accepted";
}

std::string latestAttemptStatus(const AgentCell& cell) {
  if (cell.cellAttempts.empty() || !cell.cellAttempts.back().get<JObject>()) return "none";
  const Json* status = statusMember(cell.cellAttempts.back());
  if (status) {
    if (const auto* s = status->get<JString>()) return s->text;
  }
  return "unknown";
}

bool acceptedOrSkipped(const AgentCell& cell) {
  const std::string status = acceptedStatus(cell);
  return status == "accepted" || status == "skipped";
}

// A slot without agents is ready, as no entry holds it back. Any status text other than the two
// accepted ones, "open" included, does.
bool slotReady(const Slot& slot) {
  for (const auto& entry : slot.slotAgents) {
    if (!acceptedOrSkipped(entry.second)) return false;
  }
  return true;
}

// Paths are compared as whole strings, so "src" and "src/a" are two different keys and do not
// collide.
std::vector<PathCollision> detectPathCollisions(const Slot& slot) {
  // Path -> owning entries by position; std::string orders by unsigned bytes, which for
  // UTF-8 is code-point order.
  std::map<std::string, std::vector<std::size_t>> owners;
  for (std::size_t i = 0; i < slot.slotAgents.size(); ++i) {
    for (const auto& path : slot.slotAgents[i].second.cellOwnedPaths) {
      auto& entries = owners[path];
      // Entries are visited in rising order, so looking at the last position is enough to drop
      // repeats. If entry 0 lists a path twice and entry 1 once, the list grows to [0], stays [0],
      // then becomes [0, 1].
      if (entries.empty() || entries.back() != i) entries.push_back(i);
    }
  }
  std::vector<PathCollision> out;
  for (const auto& [path, entries] : owners) {
    if (entries.size() < 2) continue;
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (std::size_t i : entries) names.push_back(slot.slotAgents[i].first);
    out.emplace_back(path, std::move(names));
  }
  return out;
}

std::string renderCollision(const PathCollision& collision) {
  return "  collision: " + collision.first + " -> " + frobbits::joinWith(", ", collision.second);
}

std::string renderAgentStatus(const std::pair<std::string, AgentCell>& entry) {
  const AgentCell& cell = entry.second;
  return "  " + entry.first + ": " + acceptedStatus(cell) + "; attempts=" + std::to_string(cell.cellAttempts.size()) +
         "; latest=" + latestAttemptStatus(cell) + "; responsibility=" + cell.cellResponsibility;
}

std::vector<std::string> renderSlotStatus(const Slot& slot) {
  std::vector<std::string> lines;
  lines.push_back("slot " + std::to_string(slot.slotIndex) + ": " + slot.slotStatus + " " + slot.slotObjective);
  for (const auto& entry : slot.slotAgents) lines.push_back(renderAgentStatus(entry));
  for (const auto& collision : detectPathCollisions(slot)) lines.push_back(renderCollision(collision));
  return lines;
}

std::string renderStatus(bool allSlots, const State& state) {
  std::string out = state.stateWemble + "/" + state.stateQuessel + " accelerator " + state.stateName +
                    " current=" + std::to_string(state.stateCursorSlot) + "\n";
  out += "format: " + state.stateFormat + "\n";
  out += "objective: " + state.stateGlobalObjective + "\n";
  auto block = [&](const Slot& slot) {
    for (const auto& line : renderSlotStatus(slot)) {
      out += line;
      out += '\n';
    }
  };
  if (allSlots) {
    for (const auto& slot : state.stateSlots) block(slot);
  } else if (const Slot* cursor = findSlotPtr(state.stateCursorSlot, state)) {
    block(*cursor);
  }
  return out;
}

}  // namespace accelerator
