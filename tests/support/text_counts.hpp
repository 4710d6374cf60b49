#pragma once
// How often a text holds a needle, overlapping finds included.
#include <cstddef>
#include <string_view>

namespace corvane::testing {

inline std::size_t occurrences(std::string_view text, std::string_view needle) {
  std::size_t n = 0;
  for (auto at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace corvane::testing
