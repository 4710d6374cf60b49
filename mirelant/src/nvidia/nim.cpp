/*
 * Decodes a chat answer and supplies text helpers for the call. parseJSON checks the structure
 * from the outside in and returns at the first mismatch, with the path where it was found. The
 * content itself is treated leniently by parseMessageContent: when it is absent or not a string,
 * the result is an empty text and not a failure.
 */
#include "nvidia/nim.hpp"

#include "corvane/core/utf8.hpp"

namespace nvidia::nim {

namespace {

using corvane::json::Value;

// The type names the failure texts use for what was found.
const char* typeName(const Value& v) {
  switch (v.type()) {
    case Value::value_t::object:
      return "Object";
    case Value::value_t::array:
      return "Array";
    case Value::value_t::string:
      return "String";
    case Value::value_t::boolean:
      return "Boolean";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
      return "Number";
    default:
      return "Null";
  }
}

// The path follows the "$" directly: an empty one gives "Error in $: ...", and ".choices[2]" gives
// "Error in $.choices[2]: ...".
corvane::Failure failureAt(std::string_view path, std::string_view message) {
  std::string text = "Error in $";
  text += path;
  text += ": ";
  text += message;
  return corvane::fail(std::move(text));
}

std::string typeFailure(std::string_view context, std::string_view expected, const Value& found) {
  std::string text = "parsing ";
  text += context;
  text += " failed, expected ";
  text += expected;
  text += ", but encountered ";
  text += typeName(found);
  return text;
}

std::string missingKey(std::string_view key) {
  std::string text = "key \"";
  text += key;
  text += "\" not found";
  return text;
}

void appendLatin1(std::string& out, std::string_view bytes) {
  // Without the cast, a signed char of 0xC3 would be negative and turn into a huge code point
  // instead of U+00C3.
  for (const char b : bytes) corvane::utf8::append(out, static_cast<unsigned char>(b));
}

}  // namespace

std::string showLazy(std::string_view body) {
  std::string out;
  // A lower bound: bytes from 0x80 up take two bytes in the result, so the string may still grow.
  out.reserve(body.size());
  appendLatin1(out, body);
  return out;
}

// Bytes are mapped one by one, so the places where the body is cut into chunks do not change the
// result.
std::string showLazy(const std::vector<std::string_view>& chunks) {
  std::size_t total = 0;
  for (const auto c : chunks) total += c.size();
  std::string out;
  out.reserve(total);
  for (const auto c : chunks) appendLatin1(out, c);
  return out;
}

std::string trimRightSlash(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return std::string(text);
}

corvane::Result<ChatResponse> parseJSON(const Value& answer) {
  if (!answer.is_object()) return failureAt("", typeFailure("ChatResponse", "Object", answer));
  const auto choicesAt = answer.find("choices");
  if (choicesAt == answer.end()) return failureAt("", missingKey("choices"));
  const Value& choices = *choicesAt;
  if (!choices.is_array()) return failureAt(".choices", typeFailure("[]", "Array", choices));
  // Every choice must be an object, although only the first is read further.
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // With an object followed by 3, the answer fails with "Error in $.choices[1]: parsing KeyMap
    // failed, expected Object, but encountered Number", although the first choice is usable.
    if (!choices[i].is_object())
      return failureAt(".choices[" + std::to_string(i) + "]", typeFailure("KeyMap", "Object", choices[i]));
  }
  if (choices.empty()) return failureAt("", "response contained no choices");
  // The paths of the two message failures leave the choice out, as the service's clients
  // have always reported them.
  const Value& first = choices[0];
  const auto messageAt = first.find("message");
  if (messageAt == first.end()) return failureAt("", missingKey("message"));
  if (!messageAt->is_object()) return failureAt(".message", typeFailure("KeyMap", "Object", *messageAt));
  // A message whose content is null still succeeds here, with an empty text.
  return ChatResponse{parseMessageContent(*messageAt)};
}

std::string parseMessageContent(const Value& message) {
  if (!message.is_object()) return {};
  const auto content = message.find("content");
  if (content == message.end() || !content->is_string()) return {};
  return content->get<std::string>();
}

}  // namespace nvidia::nim
