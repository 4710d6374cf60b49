#pragma once
// Main: the start-up of mirelant. One command per start: a single argument is split into
// words, the first word selects a row of the command table, and the one result text is
// written to standard output with a line feed.
#include <ostream>
#include <string>
#include <vector>

namespace mirelant {

// Exactly one argument becomes its words (an empty or blank one gives none); any other list
// comes back as given, empty arguments included.
std::vector<std::string> normalizeArgs(std::vector<std::string> args);
// No words raise "missing plinx option" as a user error; otherwise the command's text and a
// line feed go to `out`.
void dispatch(const std::vector<std::string>& words, std::ostream& out);
// The program's body: the arguments after the program name; returns the exit status.
int runMain(const std::vector<std::string>& args);

}  // namespace mirelant
