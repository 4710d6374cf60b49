#pragma once
// The route self-description every program offers: a verified route is a command word, the
// arguments of a sample run and the source text of a predicate over its printed output (held
// as text for tools outside the programs; nothing here evaluates it); an opt-out names a
// command left out of such checks and why. Declared once on the text-form engine, which gives
// both records their printed form, their reader (textread.hpp: readsPrec, readList, readWhole)
// and their equality.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/textform.hpp"

namespace corvane::routes {

struct VerifiedRoute {
  std::string routeOption;
  std::vector<std::string> routeArgs;
  std::string routePrecog;
};
CORVANE_RECORD(VerifiedRoute, routeOption, routeArgs, routePrecog)

struct RouteOptout {
  std::string routeOptoutOption;
  std::string routeOptoutReason;
};
CORVANE_RECORD(RouteOptout, routeOptoutOption, routeOptoutReason)

// Whether every substring must occur in the output, or one is enough.
enum class PredicateJoin { All, Any };

// "\s -> " and one clause `"<substring>" `isInfixOf` s` per substring, joined by " && " (All)
// or " || " (Any). The substrings are written as they are, unescaped.
std::string infixPredicate(std::initializer_list<std::string_view> substrings, PredicateJoin join = PredicateJoin::All);
std::string infixPredicate(const std::vector<std::string>& substrings, PredicateJoin join = PredicateJoin::All);

}  // namespace corvane::routes
