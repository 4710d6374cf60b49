#pragma once
// CorvaneAgent and the entry of corvane-agent (Main): argument normalisation, the choice
// between the effects-ring self check and the agent dispatcher, and the printing.
#include <string>
#include <string_view>
#include <vector>

namespace corvaneagent {

// One argument is split into words at white space; two or more stay exactly as given.
std::vector<std::string> normalizeArgs(const std::vector<std::string>& arguments);

// The whole report of the command the words name: the self check for the lone word
// effects-ring-check, else the agent dispatcher's answer.
std::string go(std::string_view word, const std::vector<std::string>& rest);

// Runs the words and writes the report and one line feed to standard output. No words end the
// program with "user error (missing plinx option)" (corvane::ProgramExit).
void dispatch(const std::vector<std::string>& words);

}  // namespace corvaneagent
