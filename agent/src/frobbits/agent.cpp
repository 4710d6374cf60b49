/*
 * Decides who answers a command word of the agent. agentDispatchReplArgs splits a word list into
 * the first word and the rest, and agentGo tries the agent's own rows, then the forwarded list,
 * and finally falls back to the unknown-option text. The list of presented words is separate from
 * both lookups: it feeds the help text and decides nothing about dispatch.
 */
#include "frobbits/agent.hpp"

#include "frobbits/agent/forward.hpp"
#include "frobbits/agent/own_words.hpp"
#include "frobbits/router/rows.hpp"
#include "frobbits/routes.hpp"
#include "frobbits/text.hpp"

namespace frobbits {

// The 27 own words and 89 forwarded words make 116; three forwarded words (vadire-bounties,
// challenge-accelerate-run and bounty-leaderboard) are answered but not listed, which leaves 113.
// Adding a word means raising kAgentWordCount too: a surplus entry does not compile, and a count
// set too high leaves empty words at the end.
const std::array<std::string_view, kAgentWordCount> agentCommandList = {
    "repl", "stack", "setup", "init", "environment-setup", "match", "jobs", "roster", "agents", "agent-enrol",
    "agent-traits-set", "returns", "assessments", "workboard", "leaderboard", "assign", "auto-assign", "realize",
    "workboard-realize", "dispatch", "workboard-realize-batch", "quarn-dispatch", "workboard-dispatch", "compile",
    "development-submit", "development-state", "development-continue", "compile-drills", "coding-challenges",
    "compiler-challenges", "compile-target", "compile-run", "economy", "economy-prices", "powerups", "buy-powerup",
    "powerup-inventory", "workflow-store", "workflow-create", "workflow-programs", "workflow-create-program",
    "workflow-state", "workflow-advance", "workflow-continue", "workflow-revise", "workflow-replan",
    "workflow-reassign", "workflow-link-workboard", "firm-workflows", "firm-academy-curriculum",
    "firm-academy-ledger", "firm-academy-run", "academy", "academy-curriculum", "academy-closed-loop-curriculum",
    "academy-closed-loop-ledger", "academy-closed-loop-exam", "academy-closed-loop-eligibility", "academy-ledger",
    "academy-exam", "academy-trial", "academy-experience", "academy-teachers", "academy-teacher-qualify",
    "academy-teaching-start", "academy-teaching-start-direct", "academy-teaching-steer", "academy-teaching-direct",
    "academy-teaching-step", "academy-teaching-apply", "academy-teaching-revert", "academy-teaching-assess",
    "academy-teaching-sessions", "progression-status", "academy-ring-study", "ring-study-results",
    "ring-study-report", "vadire", "firms", "firms-leaderboard", "museum", "museum-study", "scrapheap",
    "scrapheap-challenges", "scrapheap-forage", "scrapheap-reorganize", "scrapheap-assemble", "scrapheap-assess",
    "scrapheap-activities", "scrapheap-leaderboard", "challenge-accelerate-implement", "submit-job",
    "submit-jobs-file", "evolution-start", "evolution-status", "evolution-step", "evolution-run", "evolution-close",
    "institution-start", "institution-status", "institution-step", "institution-run", "institution-stop",
    "notebook", "notebook-record", "memory-query", "memory-pack", "quarn", "cog-quarn-echo-pipeline",
    "cog-workboard-dispatch", "turn", "--help", "--list",
};

std::string agentHelpText() {
  return "corvane-agent: frobbits work client (REPL enabled)\n"
         "docs: frobbit.skein/projects/frobbit/notes/corvane-agent-stack.txt\n"
         "usage: corvane-agent [" +
         joinWith("|", std::vector<std::string>(agentCommandList.begin(), agentCommandList.end())) + "]\n";
}

std::string agentUnknownAnswer(std::string_view word, const std::vector<std::string>& rest) {
  std::string text = "unknown corvane-agent option: ";
  text += word;
  text += ' ';
  text += listDisplay(rest);
  text += '\n';
  text += agentHelpText();
  return text;
}

std::string agentGo(std::string_view word, const std::vector<std::string>& rest) {
  // An empty word opens the prompt only when no arguments follow; with arguments it goes through
  // the lookups below like any other word.
  if (word.empty() && rest.empty()) return runAgentRepl();
  const std::span<const router::Row> own[] = {agent::agentOwnRows()};
  // Own rows come first, so a word present in both tables would be answered here and never
  // forwarded. The row found lies in the static table, not in the local array of spans, so the
  // pointer stays valid.
  if (const router::Row* row = router::findRow(own, word)) return router::answer(*row, rest, &agentUnknownAnswer);
  if (agent::isForwarded(word)) return agent::agentForwardsFrobbits(word, rest);
  return agentUnknownAnswer(word, rest);
}

std::string agentDispatchReplArgs(const std::vector<std::string>& words) {
  // This test must come before words[0] and begin() + 1, which need at least one element. The list
  // "assign", "ada", "7" becomes the word "assign" with the rest "ada", "7".
  if (words.empty()) return runAgentRepl();
  return agentGo(words[0], std::vector<std::string>(words.begin() + 1, words.end()));
}

}  // namespace frobbits
