#pragma once
// Frobbits.Agents: the persisted agents' identity commands. An agent is a profile in
// "agents.tsv" and a workspace lane; `agent-delete` (also `agent-destroy`) removes both, the
// profile first.
#include <string>
#include <string_view>
#include <vector>

namespace frobbits::agents {

// Not empty; every character a Unicode letter or number or one of "-", "_" and "."; and,
// because the name ends up as the runtime's last argument and a branch name, neither made of
// full stops alone nor beginning with "-".
bool validName(std::string_view name);

// The three lines (each ended by a line feed) that answer any argument error of `agent-delete`.
extern const std::string agentDeleteUsage;
// The profile's removal from "agents.tsv" (seeded first), under the store's lock, then the lane.
std::string deleteAgent(const std::string& name);
// The words after the command word: exactly one valid name, else the usage.
std::string agentDeleteRoute(const std::vector<std::string>& words);

}  // namespace frobbits::agents
