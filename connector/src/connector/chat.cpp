#include "connector/chat.hpp"

namespace connector {

ChatResponse runChat(const ChatRequest&) {
  return ChatResponse(false, "Chat is not available yet in this connector build.", "Request failed");
}

}  // namespace connector
