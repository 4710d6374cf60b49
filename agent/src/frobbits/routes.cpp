/*
 * Turns a list of words into an answer: it opens the prompt when there is nothing to dispatch, and
 * otherwise looks the first word up in the router's row tables and lets the row answer. Words
 * without a row get a text that repeats the input and adds the help. The word list kept here
 * serves display and the prompt, whereas dispatch goes by the row tables, so a new word has to be
 * entered in both.
 */
#include "frobbits/routes.hpp"

#include "corvane/core/textform.hpp"
#include "frobbits/catalog/render.hpp"
#include "frobbits/router/rows.hpp"

namespace frobbits {

// The length is fixed by kRouterWordCount: one word too many fails to compile, but one too few
// leaves an empty entry at the end without an error. Change the constant together with the list.
// The order is visible to users.
const std::array<std::string_view, kRouterWordCount> commandList = {
    "repl", "stack", "profile", "world", "roster", "agents", "agent-enrol", "agent-create", "agent-delete",
    "agent-destroy", "agent-traits-set", "assessments", "academy", "academy-curriculum",
    "academy-closed-loop-curriculum", "academy-closed-loop-ledger", "academy-closed-loop-exam",
    "academy-closed-loop-eligibility", "academy-ledger", "academy-exam", "academy-trial", "academy-experience",
    "academy-teachers", "academy-teacher-qualify", "academy-teaching-start", "academy-teaching-start-direct",
    "academy-teaching-steer", "academy-teaching-direct", "academy-teaching-step", "academy-teaching-apply",
    "academy-teaching-revert", "academy-teaching-assess", "academy-teaching-sessions", "progression-status",
    "academy-ring-study", "ring-study-results", "ring-study-report", "museum", "museum-study", "scrapheap",
    "scrapheap-challenges", "scrapheap-forage", "scrapheap-reorganize", "scrapheap-assemble", "scrapheap-assess",
    "scrapheap-activities", "scrapheap-leaderboard", "online-evidence-policy", "cog-online-evidence-self-test",
    "workboard", "workboard-assign", "workboard-auto-assign", "workboard-realize", "workboard-realize-batch",
    "workboard-dispatch", "submit-job", "submit-jobs-file", "evolution-start", "evolution-status", "evolution-step",
    "evolution-run", "evolution-close", "institution-start", "institution-status", "institution-step",
    "institution-run", "institution-stop", "quarn", "cog-quarn-echo-pipeline", "cog-workboard-dispatch", "returns",
    "leaderboard", "jobs", "match", "setup", "init", "environment-setup", "benchmarks", "challenges",
    "coding-challenges", "compiler-challenges", "retrieval-challenges", "challenge-rubric", "seed-test",
    "seed-level-1", "seed-run-level-1", "seed-level-2", "seed-run-level-2", "compile-drills", "compile",
    "development-submit", "development-state", "development-continue", "compile-target", "drill-run",
    "drill-fix-run", "drill-stage", "agent-compile-run", "assess-drill", "seed-compare-level-2",
    "seed-compare-level-2-soft", "seed-leaderboard-level-2-soft", "arenas", "morphisms", "vadire", "economy",
    "economy-prices", "powerups", "buy-powerup", "powerup-inventory", "workflow-store", "workflow-create",
    "workflow-programs", "workflow-create-program", "workflow-state", "workflow-advance", "workflow-continue",
    "workflow-revise", "workflow-replan", "workflow-reassign", "workflow-link-workboard", "firm-workflows",
    "firm-academy-curriculum", "firm-academy-ledger", "firm-academy-run", "vadire-bounties",
    "challenge-accelerate-run", "challenge-accelerate-implement", "bounty-leaderboard", "firms", "firms-leaderboard",
    "memory-query", "memory-pack", "memory-write-repair", "notebook", "notebook-record", "cog-memory-query",
    "wallet", "environment", "terminal", "compute", "--help", "--list",
};

// showList appends to the string it is given, so it starts from an empty one.
std::string listDisplay(const std::vector<std::string>& items) {
  std::string out;
  corvane::textform::showList(out, items);
  return out;
}

// The list display is written even when there are no further words, so the line keeps its form.
// The signature must match the callback type that router::answer takes.
std::string routerUnknownAnswer(std::string_view word, const std::vector<std::string>& rest) {
  std::string text = "unknown frobbits option: ";
  text += word;
  text += ' ';
  text += listDisplay(rest);
  text += '\n';
  text += catalog::helpText();
  return text;
}

// The unknown-word answer can arise in two ways: no row has the word, or the row exists but its
// shape treats the word as unknown when arguments follow (AloneOnly). The second case is why the
// function is also handed to answer.
std::string go(std::string_view word, const std::vector<std::string>& rest) {
  const router::Row* row = router::findRow(router::routerTables(), word);
  if (!row) return routerUnknownAnswer(word, rest);
  return router::answer(*row, rest, &routerUnknownAnswer);
}

std::string dispatchReplArgs(const std::vector<std::string>& words) {
  // The emptiness test runs first, so words[0] is not read from an empty list. A single empty word
  // opens the prompt, but an empty word followed by others is dispatched like any word.
  if (words.empty() || (words.size() == 1 && words[0].empty())) return runRepl();
  // With one word the range from begin() + 1 is empty, so the row sees no arguments.
  return go(words[0], std::vector<std::string>(words.begin() + 1, words.end()));
}

}  // namespace frobbits
