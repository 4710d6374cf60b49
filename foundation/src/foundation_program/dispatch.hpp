#pragma once
// The start-up of corvane-foundation: the words go to the command table unsplit, and the
// answer is printed in its quoted text form on one line.
#include <ostream>
#include <string>
#include <vector>

namespace corvane::foundation_program {

// No words: throws ProgramExit with the user-error failure. Otherwise writes the answer's
// quoted text form and a line feed to `out` and returns exit status 0.
int dispatch(const std::vector<std::string>& words, std::ostream& out);

}  // namespace corvane::foundation_program
