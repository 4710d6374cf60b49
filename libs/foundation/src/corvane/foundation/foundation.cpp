/*
 * Answers the command words of the foundation option and lists the routes with the fragments
 * expected in their output. The smoke report draws on the example graph, whose result is reduced
 * to a short tag. The tag, the report and the lists are function-local statics, built on first use
 * and then shared by reference.
 */
#include "corvane/foundation/foundation.hpp"

namespace corvane::foundation {

using textform::show;

const std::vector<std::string>& topics() {
  static const std::vector<std::string> list = {"foundation", "TypeFun",   "TypeNat",   "TypeList",
                                                "Church",     "Datatype",  "Graph",     "Reify",
                                                "Functions",  "Traversable", "Unfoldable", "BoundedState"};
  return list;
}

// Refusals come back as ordinary text, just like results: "--list" with an extra word returns
// "--list expects no arguments".
std::string go(const std::string& word, const std::vector<std::string>& rest) {
  if (word == "--list") return rest.empty() ? show(topics()) : "--list expects no arguments";
  if (word == "cog-foundation-smoke")
    return rest.empty() ? foundationSmoke() : "cog-foundation-smoke expects no arguments";
  return "unknown corvane-foundation option: " + word;
}

// A graph that fails to run and one that ends in something other than text both give "rejected".
std::string graphTagFor(const graph::Graph& graph) {
  const auto result = graph::realizeGraph(graph, graph::GraphInt{2});
  if (result)
    if (const auto* text = std::get_if<graph::GraphText>(&result.value())) return text->value;
  return "rejected";
}

const std::string& graphTag() {
  static const std::string tag = graphTagFor(graph::closedGraphExample());
  return tag;
}

const std::string& foundationSmoke() {
  static const std::string report = "cog-foundation-smoke: ok\npair=" + std::string(pairTag) + "\nhlist=" + show(hlistTag) +
                                    "\ngraph=" + graphTag() + "\n";
  return report;
}

// The fragment "graph=False" depends on the example graph: 2 is even, the flip makes that false,
// and the last node renders it.
const std::vector<VerifiedRoute>& verifiedRoutes() {
  static const std::vector<VerifiedRoute> routes = {
      {"--list", {}, infixPredicate({"foundation", "TypeFun", "Datatype"})},
      {"cog-foundation-smoke", {}, infixPredicate({"cog-foundation-smoke: ok", "pair=pair", "hlist=True", "graph=False"})},
  };
  return routes;
}

const std::vector<RouteOptout>& routeOptouts() {
  static const std::vector<RouteOptout> none;
  return none;
}

}  // namespace corvane::foundation
