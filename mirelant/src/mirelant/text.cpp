#include "mirelant/text.hpp"

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"

namespace mirelant {

bool isPrefixOf(std::string_view prefix, std::string_view text) { return corvane::isPrefixOf(prefix, text); }

std::vector<std::string> tails(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t pos = 0; pos < text.size();) {
    out.emplace_back(text.substr(pos));
    corvane::utf8::next(text, pos);
  }
  return out;
}

bool isInfixOf(std::string_view needle, std::string_view text) {
  // The answer of trying each of tails(text) without building them: the empty text has no
  // tails, so nothing is found in it; otherwise it is the plain substring test.
  return !text.empty() && corvane::contains(needle, text);
}

}  // namespace mirelant
