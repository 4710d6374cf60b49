#pragma once
// Reading what the agent's quarn runs print: the job id of the submit run, and the chat answer
// from the collect run.
#include <optional>
#include <string>
#include <string_view>

#include "connector/chat_records.hpp"

namespace connector {

// What one agent run gave: an error text (the run failed) or its output text.
struct RunOutcome {
  bool failed = false;
  std::string text;
};

// "submitted <id>" and nothing else (after trim, words split at white space) gives the id.
std::optional<std::string> parseSubmittedJob(std::string_view output);
// The collect run's outcome as the chat answer; the output's bytes go to the JSON reader as
// they came from the child.
ChatResponse renderQuarnCollect(const RunOutcome& outcome);

}  // namespace connector
