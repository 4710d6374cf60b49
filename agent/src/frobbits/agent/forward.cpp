/*
 * Holds the words the agent passes on and the call that passes them to the router's go. agentGo
 * asks isForwarded after its own rows have not matched, and calls agentForwardsFrobbits only for a
 * listed word.
 */
#include "frobbits/agent/forward.hpp"

#include <algorithm>

#include "frobbits/routes.hpp"

namespace frobbits::agent {

// Being listed here is what makes the agent forward a word; the help text and completion read
// agentCommandList instead, so a new word that should be shown belongs in both. The size must
// equal kForwardedCount: if the count were higher than the entries, the empty words at the end
// would make isForwarded accept an empty word.
const std::array<std::string_view, kForwardedCount> agentForwardedCommands = {
    "compile", "development-submit", "development-state", "development-continue", "compile-drills",
    "coding-challenges", "compiler-challenges", "agents", "agent-enrol", "agent-traits-set", "compile-target",
    "economy", "economy-prices", "powerups", "buy-powerup", "powerup-inventory", "workflow-store", "workflow-create",
    "workflow-programs", "workflow-create-program", "workflow-state", "workflow-advance", "workflow-continue",
    "workflow-revise", "workflow-replan", "workflow-reassign", "workflow-link-workboard", "firm-workflows",
    "firm-academy-curriculum", "firm-academy-ledger", "firm-academy-run", "academy", "academy-curriculum",
    "academy-closed-loop-curriculum", "academy-closed-loop-ledger", "academy-closed-loop-exam",
    "academy-closed-loop-eligibility", "academy-ledger", "academy-exam", "academy-trial", "academy-experience",
    "academy-teachers", "academy-teacher-qualify", "academy-teaching-start", "academy-teaching-start-direct",
    "academy-teaching-steer", "academy-teaching-direct", "academy-teaching-step", "academy-teaching-apply",
    "academy-teaching-revert", "academy-teaching-assess", "academy-teaching-sessions", "progression-status",
    "academy-ring-study", "ring-study-results", "ring-study-report", "vadire", "museum", "museum-study",
    "scrapheap", "scrapheap-challenges", "scrapheap-forage", "scrapheap-reorganize", "scrapheap-assemble",
    "scrapheap-assess", "scrapheap-activities", "scrapheap-leaderboard", "vadire-bounties",
    "challenge-accelerate-run", "challenge-accelerate-implement", "bounty-leaderboard", "firms", "firms-leaderboard",
    "submit-job", "submit-jobs-file", "evolution-start", "evolution-status", "evolution-step", "evolution-run",
    "evolution-close", "institution-start", "institution-status", "institution-step", "institution-run",
    "institution-stop", "notebook", "notebook-record", "memory-query", "memory-pack",
};

// Compares whole words, case included, so "academy-tri" does not match "academy-trial".
bool isForwarded(std::string_view word) {
  return std::find(agentForwardedCommands.begin(), agentForwardedCommands.end(), word) !=
         agentForwardedCommands.end();
}

std::string agentForwardsFrobbits(std::string_view word, const std::vector<std::string>& rest) {
  // The word goes along unchanged with its arguments, so the router sees the same command the
  // agent was given.
  return go(word, rest);
}

}  // namespace frobbits::agent
