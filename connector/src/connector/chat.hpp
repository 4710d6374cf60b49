#pragma once
// One chat message through corvane-agent: three runs of its quarn command (submit the message
// as a job, work once, collect the job), in the configuration folder. The connector talks to
// no model itself.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "connector/agent_output.hpp"
#include "connector/chat_records.hpp"

namespace connector {

// Checks the active provider's key, the adapter and the agent beside the connector, then
// chats. A failure while reading the store or finding the folders is raised.
ChatResponse runChat(const ChatRequest& request);
ChatResponse runAgentChat(const std::filesystem::path& agent, const std::filesystem::path& workingDirectory,
                          const std::string& message);
// One run: no shell, empty standard input, both outputs captured. Raises when the program
// cannot be started.
RunOutcome runAgent(const std::filesystem::path& program, const std::filesystem::path& workingDirectory,
                    const std::vector<std::string>& args);

}  // namespace connector
