/*
 * Runs one command: the first word selects it and the others become its arguments.
 */
#include "foundation_program/dispatch.hpp"

#include "corvane/core/program_main.hpp"
#include "corvane/core/textform.hpp"
#include "corvane/foundation/foundation.hpp"

namespace corvane::foundation_program {

int dispatch(const std::vector<std::string>& words, std::ostream& out) {
  // Must come first: front() and begin() + 1 are undefined on an empty vector.
  if (words.empty()) throw ProgramExit{"user error (missing corvane-foundation option)"};
  const std::vector<std::string> rest(words.begin() + 1, words.end());
  out << textform::show(foundation::go(words.front(), rest)) << '\n';
  return 0;
}

}  // namespace corvane::foundation_program
