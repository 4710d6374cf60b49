// The router prompt "frobbits> ": its configuration and line handler. Lines that are not the
// prompt's own words go to the router's word dispatch.
#include <cstdlib>
#include <iostream>

#include "corvane/core/words.hpp"
#include "frobbits/routes.hpp"
#include "sabrel/sabrel.hpp"

namespace frobbits {

// Built once, on the first call, and handed out by reference afterwards. The text already ends in
// a line feed, so the extra one the handler prints leaves a blank line after the help.
const std::string& replHelp() {
  static const std::string text = [] {
    std::string t = "frobbits repl commands:\n";
    for (const auto word : commandList) {
      if (word == "repl") continue;
      t += "  ";
      t += word;
      t += '\n';
    }
    t += "  version\n  quit\n";
    return t;
  }();
  return text;
}

// The prompt's own words come first, then the router's list as it stands. Nothing is deduplicated,
// so a word in both lists appears twice.
std::vector<std::string> replVocabulary() {
  std::vector<std::string> vocab = {"help", "quit", "exit", "version", "monitor"};
  vocab.insert(vocab.end(), commandList.begin(), commandList.end());
  return vocab;
}

// The prompt's own words match only when they stand alone: "quit" stops the loop, but "quit now"
// has two words and goes to the router. A blank line prints nothing.
sabrel::ReplStep frobbitsReplHandle(const std::string& line) {
  const std::vector<std::string> words = corvane::splitWords(line);
  if (words.empty()) return sabrel::ReplContinue{};
  if (words.size() == 1) {
    const std::string& w = words[0];
    if (w == "exit" || w == "quit") return sabrel::ReplStop{"frobbits repl closed"};
    if (w == "help") {
      std::cout << replHelp() << '\n';
      return sabrel::ReplContinue{};
    }
    if (w == "version") {
      std::cout << "frobbits 0.1.0.0\n";
      return sabrel::ReplContinue{};
    }
  }
  if (words.size() == 2 && words[0] == "monitor" && (words[1] == "on" || words[1] == "off")) {
    // Child processes started afterwards inherit the switch.
    ::setenv("PALLEX_MONITOR", words[1].c_str(), 1);
    std::cout << "gear monitor " << words[1] << '\n';
    return sabrel::ReplContinue{};
  }
  // With a single word the range from begin() + 1 is empty, so the router gets an empty argument
  // list.
  std::cout << go(words[0], std::vector<std::string>(words.begin() + 1, words.end())) << '\n';
  return sabrel::ReplContinue{};
}

std::string runRepl() {
  std::vector<std::string> vocab = replVocabulary();
  sabrel::ReplConfig config;
  config.replGreeting = "frobbits world - type 'help' for commands, 'quit' to leave. (gear monitor on)";
  config.replPrompt = sabrel::staticPrompt("frobbits> ");
  // The copy has to be taken before the next line moves the vocabulary into the completer.
  config.replCommands = vocab;
  config.replComplete = sabrel::prefixCompleter(std::move(vocab));
  config.replHandle = &frobbitsReplHandle;
  return sabrel::runRepl(config);
}

}  // namespace frobbits
