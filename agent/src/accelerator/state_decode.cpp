/*
 * Decodes JSON text into a State from the outside in: the parsed value, the accelerator, its
 * slots, then the agents of each slot. Strict lookups guard the format, the cursor and the nesting
 * and fail with a message; lenient ones give a fallback when a key is absent or holds another
 * type. The first failure at any depth is passed up as it is, so a caller gets a whole state or
 * one error, never a partial state.
 */
#include "accelerator/state_decode.hpp"

#include "accelerator/json_read.hpp"

namespace accelerator {

namespace {

using corvane::fail;

std::string missing(std::string_view key) { return "missing key: " + std::string(key); }

}  // namespace

corvane::Result<std::string> lookupString(std::string_view key, const std::vector<JMember>& members) {
  const Json* v = findMember(members, key);
  if (!v) return fail(missing(key));
  // The text is copied out, so the result does not depend on the members. A key that holds null
  // counts as present and gets the type message, not the missing one.
  if (const auto* s = v->get<JString>()) return s->text;
  return fail(std::string(key) + " is not a string");
}

corvane::Result<std::int64_t> lookupNumber(std::string_view key, const std::vector<JMember>& members) {
  const Json* v = findMember(members, key);
  if (!v) return fail(missing(key));
  if (const auto* n = v->get<JNumber>()) return n->number;
  return fail(std::string(key) + " is not a number");
}

corvane::Result<std::vector<Json>> lookupArray(std::string_view key, const std::vector<JMember>& members) {
  const Json* v = findMember(members, key);
  if (!v) return fail(missing(key));
  if (const auto* a = v->get<JArray>()) return a->elements;
  return fail(std::string(key) + " is not an array");
}

corvane::Result<std::vector<JMember>> lookupObject(std::string_view key, const std::vector<JMember>& members) {
  const Json* v = findMember(members, key);
  if (!v) return fail(missing(key));
  return asObject(key, *v);
}

std::string lookupStringDefault(const std::string& fallback, std::string_view key, const std::vector<JMember>& members) {
  const Json* v = findMember(members, key);
  const auto* s = v ? v->get<JString>() : nullptr;
  // A wrong type is treated like an absent key: a number under a string key gives the fallback
  // without an error.
  return s ? s->text : fallback;
}

std::int64_t lookupNumberDefault(std::int64_t fallback, std::string_view key, const std::vector<JMember>& members) {
  const Json* v = findMember(members, key);
  const auto* n = v ? v->get<JNumber>() : nullptr;
  return n ? n->number : fallback;
}

std::vector<std::string> lookupStringArrayDefault(const std::vector<std::string>& fallback, std::string_view key,
                                                  const std::vector<JMember>& members) {
  const Json* v = findMember(members, key);
  const auto* a = v ? v->get<JArray>() : nullptr;
  if (!a) return fallback;
  std::vector<std::string> out;
  for (const auto& e : a->elements) {
    // Elements that are not strings are dropped: ["a", 3, "b"] gives a and b, and [3] gives an
    // empty list. The fallback serves only when there is no array at all.
    if (const auto* s = e.get<JString>()) out.push_back(s->text);
  }
  return out;
}

std::vector<Json> lookupJsonArrayDefault(const std::vector<Json>& fallback, std::string_view key,
                                         const std::vector<JMember>& members) {
  const Json* v = findMember(members, key);
  const auto* a = v ? v->get<JArray>() : nullptr;
  return a ? a->elements : fallback;
}

Json lookupJsonDefault(const Json& fallback, std::string_view key, const std::vector<JMember>& members) {
  const Json* v = findMember(members, key);
  // The value is returned whatever its type, so an explicit null comes back as null and not as the
  // fallback.
  return v ? *v : fallback;
}

corvane::Result<std::pair<std::string, AgentCell>> agentFromJson(const JMember& member) {
  const auto* o = member.second.get<JObject>();
  // Only the object shape is required; an empty object gives a cell with empty texts, no attempts
  // and a null acceptance.
  if (!o) return fail("agent " + member.first + " is not an object");
  const auto& m = o->members;
  AgentCell cell;
  cell.cellResponsibility = lookupStringDefault("", "responsibility", m);
  cell.cellOwnedPaths = lookupStringArrayDefault({}, "owned_paths", m);
  cell.cellLookahead = lookupStringDefault("", "lookahead", m);
  cell.cellPlan = lookupStringDefault("", "plan", m);
  cell.cellPatchGoal = lookupStringDefault("", "patch_goal", m);
  cell.cellAttempts = lookupJsonArrayDefault({}, "attempts", m);
  cell.cellAccepted = lookupJsonDefault(jnull(), "accepted", m);
  cell.cellNotes = lookupStringDefault("", "notes", m);
  return std::make_pair(member.first, std::move(cell));
}

corvane::Result<Slot> slotFromJson(const Json& value) {
  const auto* o = value.get<JObject>();
  if (!o) return fail("slot is not an object");
  const auto& m = o->members;
  auto agents = lookupObject("agents", m);
  if (!agents) return fail(agents.error());
  Slot slot;
  slot.slotAgents.reserve(agents->size());
  for (const auto& member : *agents) {
    auto cell = agentFromJson(member);
    // One bad agent fails the slot, and through it the whole state.
    if (!cell) return fail(cell.error());
    slot.slotAgents.push_back(std::move(*cell));
  }
  // A slot without a number gets 0, which lies below the numbers makeState hands out from 1.
  slot.slotIndex = lookupNumberDefault(0, "index", m);
  slot.slotObjective = lookupStringDefault("", "objective", m);
  slot.slotStatus = lookupStringDefault("", "status", m);
  return slot;
}

corvane::Result<State> stateFromJson(const Json& value) {
  const auto* o = value.get<JObject>();
  if (!o) return fail("accelerator is not an object");
  const auto& m = o->members;
  auto format = lookupString("format", m);
  if (!format) return fail(format.error());
  // The format is settled before the other keys are read, so a document with another tag fails on
  // that tag and not on some key it lacks.
  if (*format != formatTag) return fail("invalid accelerator format: " + *format);
  auto cursor = lookupObject("cursor", m);
  if (!cursor) return fail(cursor.error());
  // The number is not checked against the slots; a cursor one past the last slot is a normal
  // state, reached when advanceWhenReady leaves that slot.
  auto slot = lookupNumber("slot", *cursor);
  if (!slot) return fail(slot.error());
  auto slots = lookupArray("slots", m);
  if (!slots) return fail(slots.error());
  State state;
  state.stateSlots.reserve(slots->size());
  for (const auto& element : *slots) {
    auto decoded = slotFromJson(element);
    if (!decoded) return fail(decoded.error());
    // Slots keep their order from the array; gaps and repeats among the indexes are not checked.
    state.stateSlots.push_back(std::move(*decoded));
  }
  state.stateFormat = *format;
  state.stateName = lookupStringDefault("", "name", m);
  state.stateWemble = lookupStringDefault("", "wemble", m);
  state.stateQuessel = lookupStringDefault("", "quessel", m);
  state.stateCreatedAt = lookupStringDefault("", "created_at", m);
  state.stateUpdatedAt = lookupStringDefault("", "updated_at", m);
  state.stateCursorSlot = *slot;
  state.stateAgents = lookupStringArrayDefault({}, "agents", m);
  state.stateGlobalObjective = lookupStringDefault("", "global_objective", m);
  state.stateRules = lookupStringArrayDefault({}, "rules", m);
  return state;
}

corvane::Result<State> parseStateText(std::string_view text) {
  auto value = parseJson(text);
  if (!value) return fail(value.error());
  return stateFromJson(*value);
}

}  // namespace accelerator
