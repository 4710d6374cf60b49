#pragma once
// Nvidia.NIM request encoding: the JSON body of one chat-completion POST, byte for byte.
// For messages and requests alike: the value form (a libs/json value), the written form (the
// libs/json writer's bytes for it), the list value form, the written list form (brackets and
// commas written straight into the output, no array built) and the omit test. Writing a
// value form and the matching written form give the same bytes.
#include <string>
#include <vector>

#include "corvane/json/json.hpp"
#include "nvidia/nim.hpp"

namespace nvidia::nim {

// "system", "user" or "assistant".
const std::string& roleText(Role role);

corvane::json::Value toJSON(const Message& message);
std::string toEncoding(const Message& message);
corvane::json::Value toJSONList(const std::vector<Message>& messages);
std::string toEncodingList(const std::vector<Message>& messages);
bool omitField(const Message& message);

corvane::json::Value toJSON(const ChatRequest& request);
std::string toEncoding(const ChatRequest& request);
corvane::json::Value toJSONList(const std::vector<ChatRequest>& requests);
std::string toEncodingList(const std::vector<ChatRequest>& requests);
bool omitField(const ChatRequest& request);

// The value of a real member: null for a NaN, the strings "+inf" and "-inf" for the
// infinities, 0 for either zero, otherwise the number.
corvane::json::Value realValue(double value);

}  // namespace nvidia::nim
