/*
 * Answers two option words and describes them in a table of routes with the output expected from
 * each. The go function lists the words straight from that table, while the work behind each word
 * is chosen by its own branches, so a new word needs both a table entry and a branch.
 */
#include "sabrel/routes.hpp"

#include "sabrel/sabrel.hpp"

#include "corvane/core/route_records.hpp"

namespace sabrel {

namespace {

std::string containsAll(std::initializer_list<std::string_view> required) {
  return corvane::routes::infixPredicate(required);
}

}  // namespace

const std::vector<VerifiedRoute>& verifiedRoutes() {
  // Built once at the first call and shared afterwards, so the returned reference stays valid
  // until the program ends.
  static const std::vector<VerifiedRoute> routes = {
      {"--list", {}, containsAll({"--list"})},
      {"cog-complete",
       {},
       containsAll({"cog-complete: ok", "prefix-match: submit-job", "prefix-empty: none", "exact: quit"})},
  };
  return routes;
}

const std::vector<RouteOptout>& routeOptouts() {
  static const std::vector<RouteOptout> optouts = {
      {"repl", "interactive shell driver; exercised by operators, not generated cogs"},
  };
  return optouts;
}

// "sub" fits "submit-job" but not "swarm", "zzz" fits nothing and gives "none", and "quit" finds
// itself.
std::string cogComplete() {
  const std::vector<std::string> vocab = {"submit-job", "swarm", "quit"};
  return "cog-complete: ok\n"
         "prefix-match: " + unwordsOrNone(completions(vocab, "sub")) + "\n"
         "prefix-empty: " + unwordsOrNone(completions(vocab, "zzz")) + "\n"
         "exact: " + unwordsOrNone(completions(vocab, "quit")) + "\n";
}

std::string go(const std::string& word, const std::vector<std::string>& args) {
  if (word == "--list") {
    if (!args.empty()) return "--list expects no arguments";
    std::vector<std::string> words;
    for (const auto& route : verifiedRoutes()) words.push_back(route.routeOption);
    return corvane::textform::show(words);
  }
  if (word == "cog-complete") {
    if (!args.empty()) return "cog-complete expects no arguments";
    return cogComplete();
  }
  return "unknown sabrel option: " + word;
}

}  // namespace sabrel
