/*
 * Takes the program's arguments from raw words to a printed report: normalise, choose the command,
 * print.
 */
#include "corvaneagent.hpp"

#include <iostream>

#include "corvane/core/program_main.hpp"
#include "corvane/core/words.hpp"
#include "corvaneagent/effects_ring.hpp"
#include "frobbits/agent.hpp"

namespace corvaneagent {

std::vector<std::string> normalizeArgs(const std::vector<std::string>& arguments) {
  if (arguments.size() == 1) return corvane::splitWords(arguments[0]);
  return arguments;
}

std::string go(std::string_view word, const std::vector<std::string>& rest) {
  // Only the lone word is caught here; with further words after it, the command goes to the agent
  // dispatcher like any other.
  if (word == "effects-ring-check" && rest.empty()) return effectsRingSelfCheck();
  return frobbits::agentGo(word, rest);
}

void dispatch(const std::vector<std::string>& words) {
  if (words.empty()) throw corvane::ProgramExit{"user error (missing plinx option)"};
  // The report is complete before anything is printed, so a command that throws leaves no partial
  // report on standard output. The empty check above is what makes the first word readable.
  const std::string report = go(words[0], std::vector<std::string>(words.begin() + 1, words.end()));
  std::cout << report << '\n';
  std::cout.flush();
}

}  // namespace corvaneagent
