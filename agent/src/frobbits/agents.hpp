#pragma once
// Frobbits.Agents: the persisted agents' identity commands. An agent is a profile in
// "agents.tsv" and a workspace lane. `agent-enrol` (also `agent-create`) stores a pre-frobbit
// trainee and ensures its lane, `agent-traits-set` replaces an agent's skills, tools and context,
// `agents` lists the stored profiles, and `agent-delete` (also `agent-destroy`) removes a
// profile and its lane. Every change of the roster is one read and rewrite under its lock; the
// lane runs after the lock is released.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frobbits::agents {

// Not empty; every character a Unicode letter or number or one of "-", "_" and "."; and,
// because the name ends up as the runtime's last argument and a branch name, neither made of
// full stops alone nor beginning with "-".
bool validName(std::string_view name);
// Cut at ",", each piece trimmed, empty pieces dropped.
std::vector<std::string> splitComma(std::string_view text);
// A whole integer literal (blanks only before it; parentheses, 0x and 0o allowed) of at least
// 0; a literal beyond 64 bits reads as nothing.
std::optional<std::int64_t> readNonnegative(std::string_view text);

// The four lines (each ended by a line feed) that answer any argument error of `agent-enrol`.
extern const std::string enrolUsage;
extern const std::string agentTraitsUsage;

// The words after `agent-enrol`: a name, or a name, wallet, skills, tools and context.
std::string agentEnrolRoute(const std::vector<std::string>& words);
// Stores a new pre-frobbit profile after the stored ones (seeded first), then ensures its lane.
std::string enrol(const std::string& name, std::int64_t wallet, const std::vector<std::string>& skills,
                  const std::vector<std::string>& tools, const std::string& context);
// The words after `agent-traits-set`: name, skills, tools, context.
std::string agentTraitsSetRoute(const std::vector<std::string>& words);
// Replaces skills, tools and context of every profile of that name; reports the policy hash.
std::string updateAgentTraits(const std::string& name, const std::vector<std::string>& skills,
                              const std::vector<std::string>& tools, const std::string& context);
// The stored profiles (seeded first) with the store's path and their count.
std::string agentsRoute();

// The three lines (each ended by a line feed) that answer any argument error of `agent-delete`.
extern const std::string agentDeleteUsage;
// The profile's removal from "agents.tsv" (seeded first), under the store's lock, then the lane.
std::string deleteAgent(const std::string& name);
// The words after the command word: exactly one valid name, else the usage.
std::string agentDeleteRoute(const std::vector<std::string>& words);

}  // namespace frobbits::agents
