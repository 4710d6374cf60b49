/*
 * Runs the interactive command prompt. repl prepares the terminal and the output stream, then
 * replLoop reads a line, splits it into words and runs the matching command until "exit" or "quit"
 * returns. An exception from a command leaves the loop and passes through repl to its caller.
 */
#include "connector/launcher.hpp"

#include <iostream>
#include <string>
#include <vector>

#include "connector/console.hpp"
#include "connector/health.hpp"
#include "connector/line_editor.hpp"
#include "connector/providers.hpp"
#include "connector/server.hpp"
#include "corvane/core/words.hpp"

namespace connector {

void repl() {
  KeyByKeyMode keys;
  // std::cout is shared by the whole process, so the flags are saved before unitbuf is set and
  // restored on both the normal and the failing way out.
  const auto savedFlags = std::cout.flags();
  std::cout << std::unitbuf;
  std::cout << "corvane local connector\n"
               "Type providers, a provider name, status, serve, help, or quit. Tab completes commands.\n";
  try {
    replLoop();
  } catch (...) {
    std::cout.flags(savedFlags);
    throw;
  }
  std::cout.flags(savedFlags);
}

void replLoop() {
  for (;;) {
    const std::string line = readReplLine("corvane> ");
    const std::vector<std::string> words = corvane::splitWords(line);
    // A blank line just prompts again; words[0] below needs at least one word.
    if (words.empty()) continue;
    const std::string& word = words[0];
    // Commands take no arguments here, so "status now" is reported as unknown command "status".
    const bool alone = words.size() == 1;
    if (alone && word == "help") {
      replHelp();
    } else if (alone && word == "providers") {
      listProviders();
    } else if (alone && word == "status") {
      printStatus();
    } else if (alone && isProviderName(word)) {
      // Any well-formed single word gets here, built in or not. "serve", "quit" and "exit" do not,
      // because isProviderName refuses launcher words, so their later branches stay reachable.
      configureProviderInteractive(word);
    } else if (alone && (word == "exit" || word == "quit")) {
      std::cout << "bye\n" << std::flush;
      return;
    } else if (alone && word == "serve") {
      // The server reads no input: the shell gets its terminal back before the server takes
      // over, and Ctrl-C or a kill then ends it by their default action.
      releaseTerminal();
      serve();
    } else {
      std::cout << "unknown command: " << word << '\n' << std::flush;
    }
  }
}

}  // namespace connector
