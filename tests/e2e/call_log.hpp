#pragma once
// Reading the stand-ins' call log: one tab-separated line per argument vector, in which a line
// feed inside an argument is written "\n" and a backslash "\\". The ledgers' rows split the same way.
#include <string>
#include <string_view>
#include <vector>

#include "harness.hpp"

namespace corvane::e2e {

// An argument as the call log writes it.
inline std::string logged(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\\n") : c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

// The fields of one tab-separated line.
inline std::vector<std::string> tabFields(std::string_view line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1)
    out.emplace_back(line.substr(start, tab - start));
  out.emplace_back(line.substr(start));
  return out;
}

}  // namespace corvane::e2e
