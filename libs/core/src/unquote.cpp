/*
 * Returns the string that text spells as a literal, or else text itself unchanged.
 */
#include "corvane/core/unquote.hpp"

#include "corvane/core/textread.hpp"

namespace corvane {

std::string unquote(std::string_view text) {
  if (auto value = textform::readWhole<std::string>(text)) return std::move(*value);
  return std::string(text);
}

}  // namespace corvane
