#pragma once
// The command table of corvane-foundation, its smoke report and its route self-description.
// Every answer is a text that depends on the command-line words alone.
#include <string>
#include <vector>

#include "corvane/core/result.hpp"
#include "corvane/core/route_records.hpp"
#include "corvane/core/textform.hpp"
#include "corvane/foundation/graph.hpp"

namespace corvane::foundation {

// The answer to one command line: the first word and the words after it. A word is compared
// whole and case-sensitively; the words after it count only by whether there are any.
std::string go(const std::string& word, const std::vector<std::string>& rest);

// The twelve topics of the library, in order.
const std::vector<std::string>& topics();

// The three values the smoke report shows.
inline constexpr std::string_view pairTag = "pair";
inline constexpr bool hlistTag = true;
// The text of a graph's GraphText result on GraphInt 2; "rejected" for any other value and
// for a failure.
std::string graphTagFor(const graph::Graph& graph);
// graphTagFor the built-in closed example: "False".
const std::string& graphTag();

// "cog-foundation-smoke: ok", "pair=", "hlist=", "graph=": four lines, each ended by a line feed.
const std::string& foundationSmoke();

// One verified command route: the command word, the arguments of a sample run and the source
// text of a predicate over its printed output. Nothing evaluates the predicate.
using VerifiedRoute = corvane::routes::VerifiedRoute;
// A command route exempt from verification, with the reason.
using RouteOptout = corvane::routes::RouteOptout;
using corvane::routes::infixPredicate;

const std::vector<VerifiedRoute>& verifiedRoutes();
const std::vector<RouteOptout>& routeOptouts();

}  // namespace corvane::foundation
