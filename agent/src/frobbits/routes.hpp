#pragma once
// Frobbits.Routes: the frobbits router, the second dispatcher of corvane-agent and the whole
// command surface of the frobbits program. It knows the 143 words of commandList; each has one
// row (frobbits/router/) that checks the argument shape and answers with a fixed text, its
// usage text or the text of exactly one service. The router keeps no state and touches no
// file itself; every effect belongs to the services.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sabrel/sabrel.hpp"

namespace frobbits {

inline constexpr std::size_t kRouterWordCount = 143;

// The router's words, in the order --list prints them and the router prompt offers them.
extern const std::array<std::string_view, kRouterWordCount> commandList;

// The router's entry: an empty list, or one empty word alone, opens the router prompt;
// otherwise the first word is dispatched with the rest.
std::string dispatchReplArgs(const std::vector<std::string>& words);

// The router prompt "frobbits> "; returns its closing text ("frobbits repl closed" after exit
// or quit, "repl closed" at end of input).
std::string runRepl();
// The prompt's help text: 145 lines, each ended by a line feed.
const std::string& replHelp();
// "help", "quit", "exit", "version", "monitor", then commandList: the 148 words it completes.
std::vector<std::string> replVocabulary();
// One line typed at the router prompt; "monitor on" and "monitor off" set PALLEX_MONITOR.
sabrel::ReplStep frobbitsReplHandle(const std::string& line);

// The word dispatch: an exact, case-sensitive match of `word` against commandList.
std::string go(std::string_view word, const std::vector<std::string>& rest);

// "unknown frobbits option: ", the word, a blank, the list display of the rest, a line feed and
// the router's help text.
std::string routerUnknownAnswer(std::string_view word, const std::vector<std::string>& rest);

// The list display of texts: the text form of a list of strings.
std::string listDisplay(const std::vector<std::string>& items);
template <std::size_t N>
std::string listDisplay(const std::array<std::string_view, N>& items) {
  return listDisplay(std::vector<std::string>(items.begin(), items.end()));
}

}  // namespace frobbits
