#pragma once
// The text of a state file back into a `State`, or the one-line message that says what is
// wrong with it. The checks run in a fixed order and the first failure is the answer; every
// optional member takes its default silently. The first member of a key counts, except among
// a slot's "agents", which all count in file order.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "accelerator/json.hpp"
#include "accelerator/state.hpp"
#include "corvane/core/result.hpp"

namespace accelerator {

corvane::Result<State> parseStateText(std::string_view text);
corvane::Result<State> stateFromJson(const Json& value);
corvane::Result<Slot> slotFromJson(const Json& value);
corvane::Result<std::pair<std::string, AgentCell>> agentFromJson(const JMember& member);

corvane::Result<std::string> lookupString(std::string_view key, const std::vector<JMember>& members);
corvane::Result<std::int64_t> lookupNumber(std::string_view key, const std::vector<JMember>& members);
corvane::Result<std::vector<Json>> lookupArray(std::string_view key, const std::vector<JMember>& members);
corvane::Result<std::vector<JMember>> lookupObject(std::string_view key, const std::vector<JMember>& members);
std::string lookupStringDefault(const std::string& fallback, std::string_view key, const std::vector<JMember>& members);
std::int64_t lookupNumberDefault(std::int64_t fallback, std::string_view key, const std::vector<JMember>& members);
std::vector<std::string> lookupStringArrayDefault(const std::vector<std::string>& fallback, std::string_view key,
                                                  const std::vector<JMember>& members);
std::vector<Json> lookupJsonArrayDefault(const std::vector<Json>& fallback, std::string_view key,
                                         const std::vector<JMember>& members);
Json lookupJsonDefault(const Json& fallback, std::string_view key, const std::vector<JMember>& members);

}  // namespace accelerator
