#include "mirelant/text.hpp"

#include "corvane/core/utf8.hpp"

namespace mirelant {

bool isPrefixOf(std::string_view prefix, std::string_view text) { return text.starts_with(prefix); }

std::vector<std::string> tails(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t pos = 0; pos < text.size();) {
    out.emplace_back(text.substr(pos));
    corvane::utf8::next(text, pos);
  }
  return out;
}

bool isInfixOf(std::string_view needle, std::string_view text) {
  // The same answer as trying each of tails(text), without building them: on UTF-8 a byte
  // match of a whole needle starts on a character boundary.
  return !text.empty() && text.find(needle) != std::string_view::npos;
}

}  // namespace mirelant
