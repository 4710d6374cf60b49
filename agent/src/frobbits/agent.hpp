#pragma once
// Frobbits.Agent: the agent dispatcher, the first stage of every command word of corvane-agent
// (after the effects-ring self check). It answers its 27 own words (agent/own_words.cpp),
// hands the words of its forwarded list to the frobbits router, opens the agent prompt for
// repl and the empty list, and answers every other word with its unknown-option text.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sabrel/sabrel.hpp"

namespace frobbits {

inline constexpr std::size_t kAgentWordCount = 113;

// The words the agent presents: its help text, --list and the prompt's completion use them.
extern const std::array<std::string_view, kAgentWordCount> agentCommandList;

// Three lines, each ended by a line feed; the third lists agentCommandList joined by "|".
std::string agentHelpText();

std::string agentDispatchReplArgs(const std::vector<std::string>& words);
std::string agentGo(std::string_view word, const std::vector<std::string>& rest);

// "unknown corvane-agent option: ", the word, a blank, the list display of the rest, a line
// feed and agentHelpText.
std::string agentUnknownAnswer(std::string_view word, const std::vector<std::string>& rest);

// The agent prompt "corvane-agent> "; returns its closing text ("corvane-agent repl closed"
// after exit or quit, "repl closed" at end of input).
std::string runAgentRepl();
// The prompt's help text: 44 lines, each ended by a line feed.
const std::string& agentReplHelp();
// One line typed at the agent prompt.
sabrel::ReplStep agentReplHandle(const std::string& line);
// "help", "quit", "exit", "version", then agentCommandList: the 117 words it completes.
std::vector<std::string> agentReplVocabulary();

}  // namespace frobbits
