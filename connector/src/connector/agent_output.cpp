/*
 * Keeps no state: one function reads a job id from the submit run, the other turns the collect run
 * into a chat answer.
 */
#include "connector/agent_output.hpp"

#include <vector>

#include "connector/config_store.hpp"
#include "corvane/core/words.hpp"

namespace connector {

std::optional<std::string> parseSubmittedJob(std::string_view output) {
  const std::vector<std::string> words = corvane::splitWords(trim(output));
  // A longer line such as "submitted 17 extra" is refused, not cut to its first two words.
  if (words.size() != 2 || words[0] != "submitted") return std::nullopt;
  return words[1];
}

ChatResponse renderQuarnCollect(const RunOutcome& outcome) {
  if (outcome.failed) return ChatResponse(false, outcome.text, "Request failed");
  const auto result = decodeQuarnResult(outcome.text);
  if (!result) return ChatResponse(false, outcome.text, "Request failed");
  // Only the start of the verdict counts.
  if (result->quarnVerdict().starts_with("Success")) return ChatResponse(true, trim(result->quarnOutput()), "Ready");
  return ChatResponse(false, result->quarnOutput().empty() ? result->quarnVerdict() : result->quarnOutput(),
                      "Request failed");
}

}  // namespace connector
