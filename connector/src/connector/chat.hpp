#pragma once
// One chat message through corvane-agent.
#include "connector/chat_records.hpp"

namespace connector {

ChatResponse runChat(const ChatRequest& request);

}  // namespace connector
