/*
 * Builds the JSON value of a message or a chat request and turns it into text. A request's value
 * embeds the values of its messages, the single encodings dump that value, and both list forms go
 * through templates that call the toJSON overload of each item. The role strings and the stream
 * flag are function-local statics, made on first use and shared by later calls.
 */
#include "nvidia/nim_encode.hpp"

#include <cmath>

namespace nvidia::nim {

namespace {

using corvane::json::Value;

// The role texts and their string values, made once.
const std::string& roleName(Role role) {
  // The cast below uses the enumerator's number as the index, so this order must match the numeric
  // order of Role, and a new role needs an entry here and in roleValue.
  static const std::string names[] = {"system", "user", "assistant"};
  return names[static_cast<std::size_t>(role)];
}

const Value& roleValue(Role role) {
  static const Value values[] = {Value(roleName(Role::System)), Value(roleName(Role::User)),
                                 Value(roleName(Role::Assistant))};
  return values[static_cast<std::size_t>(role)];
}

const Value& streamOff() {
  static const Value off(false);
  return off;
}

template <class T>
Value listValue(const std::vector<T>& items) {
  Value array = Value::array();
  for (const auto& item : items) array.push_back(toJSON(item));
  return array;
}

template <class T>
std::string writtenList(const std::vector<T>& items) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : items) {
    // The comma goes before each item except the first, so an empty list gives [] and two items
    // give [a,b].
    if (!first) out += ',';
    first = false;
    corvane::json::write(out, toJSON(item));
  }
  out += ']';
  return out;
}

}  // namespace

const std::string& roleText(Role role) { return roleName(role); }

Value realValue(double value) {
  // NaN and the infinities have no number form in JSON, so they are taken out before the plain
  // number case.
  if (std::isnan(value)) return Value(nullptr);
  if (std::isinf(value)) return Value(value > 0 ? "+inf" : "-inf");
  // Negative zero also compares equal to 0.0, so it loses its sign here and becomes the integer 0.
  if (value == 0.0) return Value(0);
  return Value(value);
}

Value toJSON(const Message& message) {
  Value object = Value::object();
  object["role"] = roleValue(message.role);
  object["content"] = message.text;
  return object;
}

std::string toEncoding(const Message& message) { return corvane::json::dump(toJSON(message)); }
Value toJSONList(const std::vector<Message>& messages) { return listValue(messages); }
std::string toEncodingList(const std::vector<Message>& messages) { return writtenList(messages); }
bool omitField(const Message&) { return false; }

Value toJSON(const ChatRequest& request) {
  Value object = Value::object();
  object["model"] = request.chatModel;
  object["messages"] = toJSONList(request.chatMessages);
  object["max_tokens"] = request.chatMaxTokens;
  object["temperature"] = realValue(request.chatTemperature);
  object["top_p"] = realValue(request.chatTopP);
  object["stream"] = streamOff();
  object["chat_template_kwargs"] = Value::object({{"enable_thinking", request.chatEnableThinking}});
  return object;
}

std::string toEncoding(const ChatRequest& request) { return corvane::json::dump(toJSON(request)); }
Value toJSONList(const std::vector<ChatRequest>& requests) { return listValue(requests); }
std::string toEncodingList(const std::vector<ChatRequest>& requests) { return writtenList(requests); }
bool omitField(const ChatRequest&) { return false; }

}  // namespace nvidia::nim
