#pragma once
// Sabrel's own route self-description and its small option entry. The two route records have
// the fields, text form, reader and equality of the shared Frobbits.Types records but are
// separate types of this layer; their texts also read the capital escapes \O and \X.
// No command of the agent reaches `go`; it is the layer's interface, held to it by tests.
#include <string>
#include <vector>

#include "corvane/core/textform.hpp"
#include "corvane/core/textread.hpp"

namespace sabrel {

// One option word of the layer, its sample arguments and the source text of a predicate over
// its output (stored, never evaluated).
struct VerifiedRoute {
  std::string routeOption;
  std::vector<std::string> routeArgs;
  std::string routePrecog;
};
CORVANE_RECORD(VerifiedRoute, routeOption, routeArgs, routePrecog)
CORVANE_READ_ESCAPES(VerifiedRoute, corvane::literal::EscapeMode::CapitalBases)

// An option word left out of automatic verification, with the reason.
struct RouteOptout {
  std::string routeOptoutOption;
  std::string routeOptoutReason;
};
CORVANE_RECORD(RouteOptout, routeOptoutOption, routeOptoutReason)
CORVANE_READ_ESCAPES(RouteOptout, corvane::literal::EscapeMode::CapitalBases)

// The entry's words with their expectations: "--list" and "cog-complete".
const std::vector<VerifiedRoute>& verifiedRoutes();
// "repl", the interactive shell driver.
const std::vector<RouteOptout>& routeOptouts();

// The option entry: "--list" names the words of `verifiedRoutes`, "cog-complete" runs the
// completion self check; both take no arguments. Any other word is unknown.
std::string go(const std::string& word, const std::vector<std::string>& args);
// Four lines over `completions` and `unwordsOrNone`, each ended by a line feed.
std::string cogComplete();

}  // namespace sabrel
