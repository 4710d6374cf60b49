/*
 * Converts between JSON bytes and the connector's chat records. Both decoders take the same path,
 * readObject and then stringMember, and give nothing as soon as one step fails, so no half-filled
 * record leaves here. Answers travel the other way, through one JSON value that the single and
 * list encoders share. The fixed bodies are built on first use and then handed out by reference.
 */
#include "connector/chat_records.hpp"

namespace connector {

namespace json = corvane::json;

namespace {

// The object of `bytes`, or nothing; the reader's own checks cover UTF-8, raw control
// characters, nesting depth and anything but white space after the value.
std::optional<json::Value> readObject(std::string_view bytes) {
  // With a repeated key the first value stands: {"message":"a","message":"b"} reads as a.
  auto value = json::parse(bytes, json::RepeatedKeys::FirstWins);
  if (!value || !value->is_object()) return std::nullopt;
  return std::move(value.value());
}

// The string member `key`, or nothing when it is missing or of another type.
std::optional<std::string> stringMember(const json::Value& object, const char* key) {
  const auto it = object.find(key);
  // A number or null under the key counts as missing; nothing is converted to text.
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string errorBody(const char* error) { return json::dump(json::Value{{"error", error}, {"ok", false}}); }

}  // namespace

std::optional<ChatRequest> decodeChatRequest(std::string_view bytes) {
  const auto object = readObject(bytes);
  if (!object) return std::nullopt;
  auto message = stringMember(*object, "message");
  if (!message) return std::nullopt;
  // Other members of the object are ignored.
  return ChatRequest(std::move(*message));
}

std::optional<QuarnResult> decodeQuarnResult(std::string_view bytes) {
  const auto object = readObject(bytes);
  if (!object) return std::nullopt;
  auto output = stringMember(*object, "output");
  if (!output) return std::nullopt;
  auto verdict = stringMember(*object, "verdict");
  if (!verdict) return std::nullopt;
  return QuarnResult(std::move(*output), std::move(*verdict));
}

json::Value chatResponseValue(const ChatResponse& response) {
  return json::Value{{"ok", response.ok()}, {"reply", response.reply()}, {"status", response.status()}};
}

std::string encodeChatResponse(const ChatResponse& response) { return json::dump(chatResponseValue(response)); }

std::string encodeChatResponses(const std::vector<ChatResponse>& responses) {
  std::string out = "[";
  for (std::size_t i = 0; i < responses.size(); ++i) {
    // The comma goes before each element but the first, so an empty list gives [].
    if (i > 0) out += ',';
    json::write(out, chatResponseValue(responses[i]));
  }
  out += ']';
  return out;
}

const std::string& notFoundBody() {
  // A local static is initialised once even when threads race here, and the reference stays valid
  // until the program ends.
  static const std::string body = errorBody("not found");
  return body;
}

const std::string& invalidRequestBody() {
  static const std::string body = errorBody("invalid request");
  return body;
}

const std::string& requestTooLargeBody() {
  static const std::string body = errorBody("request too large");
  return body;
}

const ChatResponse& invalidChatAnswer() {
  static const ChatResponse answer(false, "Invalid chat request.", "Request failed");
  return answer;
}

const std::string& invalidChatBody() {
  // Encoded from the same answer object, so the record and its body cannot drift apart.
  static const std::string body = encodeChatResponse(invalidChatAnswer());
  return body;
}

}  // namespace connector
