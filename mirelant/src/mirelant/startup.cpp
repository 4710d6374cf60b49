/*
 * Turns the arguments into words, runs the command named by the first word and prints its text; an
 * exception from any step leaves runMain uncaught.
 */
#include "mirelant/startup.hpp"

#include <iostream>

#include "corvane/core/program_main.hpp"
#include "corvane/core/words.hpp"
#include "mirelant/commands.hpp"

namespace mirelant {

std::vector<std::string> normalizeArgs(std::vector<std::string> args) {
  if (args.size() == 1) return corvane::splitWords(args[0]);
  return args;
}

void dispatch(const std::vector<std::string>& words, std::ostream& out) {
  if (words.empty()) throw corvane::userError("missing plinx option");
  // The emptiness test must come first: begin() + 1 is undefined on an empty vector.
  const Args rest(words.begin() + 1, words.end());
  const std::string text = go(words.front(), rest);
  out << text << '\n';
}

int runMain(const std::vector<std::string>& args) {
  dispatch(normalizeArgs(args), std::cout);
  return 0;
}

}  // namespace mirelant
