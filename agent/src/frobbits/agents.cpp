#include "frobbits/agents.hpp"

#include <algorithm>

#include "corvane/core/utf8.hpp"
#include "frobbits/agents/lanes.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::agents {

bool validName(std::string_view name) {
  if (name.empty() || name.front() == '-' || name.find_first_not_of('.') == std::string_view::npos) return false;
  for (std::size_t pos = 0; pos < name.size();) {
    const char32_t cp = corvane::utf8::next(name, pos);
    if (!corvane::unicode::isAlphaNum(cp) && cp != U'-' && cp != U'_' && cp != U'.') return false;
  }
  return true;
}

const std::string agentDeleteUsage =
    "agent-delete <name>\n"
    "Removes enrolled profile (if any) and deletes brannock lane quessel-agents/sbx/core/<name>.\n"
    "Catalog seed agents are code-defined; rename seeds separately if a name must leave the roster.\n";

std::string deleteAgent(const std::string& name) {
  if (auto path = workboard::operatorProfilesPath(); !path) return "agent-delete: unavailable\nerror: " + path.error();
  bool removed = false;
  auto changed = workboard::changeOperatorProfiles([&](std::vector<FrobbitOperator>& profiles) -> corvane::Result<bool> {
    removed = std::erase_if(profiles, [&](const FrobbitOperator& p) { return p.operatorName == name; }) > 0;
    return removed;
  });
  // The lane goes whether or not a profile did, and after the roster's lock is released.
  const std::string lane = deleteAgentBrannockLane(name);
  if (!changed) return "agent-delete: profile failed\nerror: " + changed.error() + "\n" + lane + "\n";
  return "agent-delete: ok\nagent: " + name + "\nprofile: " +
         (removed ? "removed" : "not enrolled (catalog-only or absent)") + "\n" + lane + "\n";
}

std::string agentDeleteRoute(const std::vector<std::string>& words) {
  if (words.size() != 1 || !validName(words[0])) return agentDeleteUsage;
  return deleteAgent(words[0]);
}

}  // namespace frobbits::agents
