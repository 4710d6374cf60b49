#pragma once
// Frobbits.Agent.Forward: the words that the agent dispatcher hands, with their whole argument
// list, to the frobbits router.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace frobbits::agent {

inline constexpr std::size_t kForwardedCount = 89;

extern const std::array<std::string_view, kForwardedCount> agentForwardedCommands;

bool isForwarded(std::string_view word);

// The router's answer for a forwarded word and its arguments.
std::string agentForwardsFrobbits(std::string_view word, const std::vector<std::string>& rest);

}  // namespace frobbits::agent
