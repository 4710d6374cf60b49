#pragma once
// Reading the stand-ins' call log: one tab-separated line per argument vector, in which a line
// feed inside an argument is written "\n" and a backslash "\\".
#include <string>
#include <vector>

#include "harness.hpp"

namespace corvane::e2e {

// An argument as the call log writes it.
inline std::string logged(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\\n") : c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}


}  // namespace corvane::e2e
