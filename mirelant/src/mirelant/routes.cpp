/*
 * Keeps two tables that are built on the first call and then handed out by reference to the same
 * object, so a caller may hold the reference for the rest of the run.
 */
#include "mirelant/routes.hpp"

namespace mirelant {

// A row gives the command word, the arguments after it and the predicate as a raw string, which
// needs no escapes for its quotes and backslash. The fourth row stands for "--corvane context
// charge".
const std::vector<VerifiedRoute>& verifiedRoutes() {
  // The words the predicates look for are output texts of the commands: they must stay as
  // the commands print them.
  static const std::vector<VerifiedRoute> routes = {
      {"--list", {}, R"(\s -> "--self-test" `isInfixOf` s)"},
      {"--self-test", {}, R"(\s -> "mirelant self-test pass" `isInfixOf` s)"},
      {"--chat", {"avocado"}, R"(\s -> "avocado" `isInfixOf` s || "Avocado" `isInfixOf` s)"},
      {"--corvane", {"context", "charge"}, R"(\s -> "artifact:" `isInfixOf` s && "report:" `isInfixOf` s)"},
      {"cog-corvane-mode",
       {},
       R"(\s -> "cog-corvane-mode: ok" `isInfixOf` s && "consistent=yes" `isInfixOf` s && "mode=live" `isInfixOf` s && not ("report: offline" `isInfixOf` s))"},
      {"cog-nim-boundary",
       {},
       R"(\s -> "cog-nim-boundary: ok" `isInfixOf` s && "max-tokens=4096" `isInfixOf` s && "empty-think-prefix=ok" `isInfixOf` s && "closed-think-suffix=ok" `isInfixOf` s && "bare-think-close=ok" `isInfixOf` s && "passthrough=ok" `isInfixOf` s)"},
  };
  return routes;
}

const std::vector<RouteOptout>& routeOptouts() {
  static const std::vector<RouteOptout> none;
  return none;
}

}  // namespace mirelant
