/*
 * Builds the source text of a Haskell lambda that tests a string for substrings; both overloads
 * share one template.
 */
#include "corvane/core/route_records.hpp"

namespace corvane::routes {

namespace {

// Substrings a and b under All give two isInfixOf tests with && between; a single one gets no
// operator.
template <class Range>
std::string buildPredicate(const Range& substrings, PredicateJoin join) {
  std::string text = "\\s -> ";
  bool first = true;
  for (const auto& sub : substrings) {
    if (!first) text += join == PredicateJoin::All ? " && " : " || ";
    first = false;
    text += '"';
    text += sub;
    text += "\" `isInfixOf` s";
  }
  return text;
}

}  // namespace

std::string infixPredicate(std::initializer_list<std::string_view> substrings, PredicateJoin join) {
  return buildPredicate(substrings, join);
}

std::string infixPredicate(const std::vector<std::string>& substrings, PredicateJoin join) {
  return buildPredicate(substrings, join);
}

}  // namespace corvane::routes
