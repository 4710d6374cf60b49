#pragma once
// Nvidia.NIM: the records of one chat-completion exchange with the hosted NIM service, the
// decoder of its answer body, and the two small text helpers the chat call uses on the base
// URL and on a raw response body.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/textform.hpp"
#include "corvane/json/json.hpp"

namespace nvidia::nim {

// Who speaks a message; shown as the bare constructor name at every precedence.
CORVANE_ENUM(Role, System, User, Assistant)

// One chat message: its speaker and its content.
struct Message {
  Role role = Role::User;
  std::string text;
};
CORVANE_POSITIONAL(Message, role, text)

// One chat-completion request. The chat call fills every field anew on each call.
// Equality, like the text form, comes from the declaration: field by field in declaration
// order, the doubles as IEEE values (a NaN is unequal to everything, +0.0 equals -0.0).
struct ChatRequest {
  std::string chatModel;
  std::vector<Message> chatMessages;
  std::int64_t chatMaxTokens = 0;
  double chatTemperature = 0.0;
  double chatTopP = 0.0;
  bool chatEnableThinking = false;
};
CORVANE_RECORD(ChatRequest, chatModel, chatMessages, chatMaxTokens, chatTemperature, chatTopP, chatEnableThinking)

// The decoded answer: the content of the first choice's message (empty when it has none).
struct ChatResponse {
  std::string text;
};
CORVANE_POSITIONAL(ChatResponse, text)

// The token limit every request asks for.
inline constexpr std::int64_t defaultMaxTokens = 4096;

// A raw response body as text: one character per byte (U+0000 to U+00FF), never decoded as
// UTF-8; the result is stored as UTF-8, so the byte 0xC3 becomes the two bytes of U+00C3.
std::string showLazy(std::string_view body);
// The same over a body held in several chunks.
std::string showLazy(const std::vector<std::string_view>& chunks);

// Every trailing "/" removed; nothing else touched.
std::string trimRightSlash(std::string_view text);

// Decodes one answer body into a ChatResponse, or gives the rendered failure text
// ("Error in $<path>: <message>").
corvane::Result<ChatResponse> parseJSON(const corvane::json::Value& answer);
// The "content" of a message object when it is a string; the empty text otherwise. Never fails.
std::string parseMessageContent(const corvane::json::Value& message);

}  // namespace nvidia::nim
