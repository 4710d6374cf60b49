// The agent prompt "corvane-agent> ": its configuration and line handler. Lines that are not
// the prompt's own words go to the agent dispatcher.
#include <iostream>

#include "corvane/core/words.hpp"
#include "frobbits/agent.hpp"
#include "sabrel/sabrel.hpp"

namespace frobbits {

// Built on the first call and returned by reference after that. The text is kept by hand and
// drives nothing: dispatch goes through agentGo and completion through agentCommandList, so a new
// command shows up here only when its line is added as well.
const std::string& agentReplHelp() {
  static const std::string text =
      "corvane-agent repl commands:\n"
      "  stack              work-layer vs intelligence-layer roles\n"
      "  setup              frobbits environment-setup\n"
      "  match              score open jobs against persisted agents\n"
      "  agents / roster    persisted agent identities and training status\n"
      "  agent-enrol ...    create a new pre-frobbit trainee\n"
      "  agent-traits-set ... persist a revised agent header policy for comparison\n"
      "  workboard          open jobs on persisted workboard\n"
      "  auto-assign <id>   pick best agent and assign\n"
      "  assign <agent> <id> assign a persisted agent\n"
      "  realize <id>       rank-aware realization for one job\n"
      "  dispatch <n>       realize up to n assigned jobs (rank-aware batch)\n"
      "  quarn-dispatch <n> submit assigned jobs via quarn batch transport\n"
      "  compile <operator>           primary closed-loop compile (manifest target)\n"
      "  compile-run <job-id>         workboard compile job (manifest target)\n"
      "  development-submit <id> <objective...>  persist, assign, and run normal compiler assistance\n"
      "  development-state / development-continue  inspect or resume the same job\n"
      "  economy-prices / buy-powerup / academy-exam  forwarded to frobbits\n"
      "  scrapheap / museum  graduated-agent experimentation, evidence, exhibits, and study\n"
      "  workflow-create <bounty> <firm> <manager>  accept one reusable Zuriduraza workflow\n"
      "  workflow-state / workflow-advance / workflow-continue  inspect or progress verified stages\n"
      "  workflow-revise / workflow-reassign  governed recovery without invalidating verified work\n"
      "  firm-workflows / firm-academy-curriculum / firm-academy-ledger  firm execution and training surfaces\n"
      "  submit-job ... / submit-jobs-file <tsv>  admit persisted production work\n"
      "  evolution-start <calls>  allocate an Quarn provider-call session\n"
      "  evolution-step <n>       batch up to n jobs inside the allocation\n"
      "  evolution-status         inspect call, job, and batch accounting\n"
      "  institution-start / institution-run  advance development, Academy, production, and Scrapheap lanes\n"
      "  notebook / notebook-record  persist workflow-linked design and snippet knowledge\n"
      "  memory-query / memory-pack  read-only durable memory retrieval (no Mirelant spend)\n"
      "  academy-trial <agent> <suite>  run persisted progression evidence\n"
      "  academy-closed-loop-exam <agent> <exam>  certify landed compilation through Frobbit and Veyrin\n"
      "  academy-closed-loop-eligibility <agent>  inspect pacing-compiler admission\n"
      "  progression-status <agent>    inspect qualification history and active policy\n"
      "  academy-ring-study <agent> <target> <depths> <iterations> <repetitions>\n"
      "    targets: drill-hs-* compile drills, seed-N scenarios, or catalog challenge ids\n"
      "  ring-study-results             inspect persisted cost/capability trials\n"
      "  compile-drills / coding-challenges / compiler-challenges  inspect Haskell test catalogues\n"
      "  ring-study-report              generate CSV and static SVG graph reports\n"
      "  quarn <op> [args]  proxy quarn submit/status/collect/work/cancel\n"
      "  turn [<job-id>]    capability-gated assign + realize step\n"
      "  returns            terminal workboard view\n"
      "  assessments        qualitative judgement records\n"
      "  quit / exit        leave repl\n";
  return text;
}

// Four words written here, followed by agentCommandList in its own order. Duplicates are not
// removed, so a word that stands in both would be listed twice.
std::vector<std::string> agentReplVocabulary() {
  std::vector<std::string> vocab = {"help", "quit", "exit", "version"};
  vocab.insert(vocab.end(), agentCommandList.begin(), agentCommandList.end());
  return vocab;
}

// Splits a line into words and decides who answers it. The prompt's own words count only when they
// stand alone: "help" is answered here, while "help compile" goes to agentGo as the command "help"
// with one argument. Only a lone "exit" or "quit" asks the loop to stop. Exceptions are not caught
// here, so one thrown by agentGo passes on to the code that called the handler.
sabrel::ReplStep agentReplHandle(const std::string& line) {
  const std::vector<std::string> words = corvane::splitWords(line);
  // A line without words does nothing. The return also guards words[0] below, which needs at least
  // one element.
  if (words.empty()) return sabrel::ReplContinue{};
  if (words.size() == 1) {
    const std::string& w = words[0];
    // The closing message travels in the returned value and is not printed here.
    if (w == "exit" || w == "quit") return sabrel::ReplStop{"corvane-agent repl closed"};
    if (w == "help") {
      // The help text already ends with a line feed, so this second one leaves a blank line after
      // it.
      std::cout << agentReplHelp() << '\n';
      return sabrel::ReplContinue{};
    }
    if (w == "version") {
      std::cout << "corvane-agent 0.1.0.0 (frobbits-backed)\n";
      return sabrel::ReplContinue{};
    }
  }
  // The first word is the command and the rest are its arguments: "assign ada 7" becomes "assign"
  // with "ada" and "7". The answer is printed whatever it says, so a refusal that comes back as
  // text does not end the prompt.
  std::cout << agentGo(words[0], std::vector<std::string>(words.begin() + 1, words.end())) << '\n';
  return sabrel::ReplContinue{};
}

// Fills one configuration, hands control to runRepl and returns its result unchanged.
std::string runAgentRepl() {
  std::vector<std::string> vocab = agentReplVocabulary();
  sabrel::ReplConfig config;
  config.replGreeting = "corvane-agent - frobbits work client\ntype 'help' for commands, 'quit' to leave.\n";
  config.replPrompt = sabrel::staticPrompt("corvane-agent> ");
  // Copied here because the next line moves the vector into the completer. With the two lines
  // swapped, replCommands would be filled from a moved-from vector.
  config.replCommands = vocab;
  config.replComplete = sabrel::prefixCompleter(std::move(vocab));
  // A plain function is enough, since the handler keeps no state of its own between lines.
  config.replHandle = &agentReplHandle;
  return sabrel::runRepl(config);
}

}  // namespace frobbits
