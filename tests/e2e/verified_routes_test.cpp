// Runs the agent's verified routes (its published self-description) whose services are part of
// this build, and holds each printed report to the route's expected substrings.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "corvaneagent/routes.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

// The routes whose words answer from services this build has; a step that binds a service
// adds its routes here.
const std::set<std::string> kBound = {
    "--help",
    "academy",
    "academy-closed-loop-curriculum",
    "academy-curriculum",
    "academy-experience",
    "academy-teachers",
    "auto-assign",
    "coding-challenges",
    "cog-quarn-echo-pipeline",
    "compile-drills",
    "economy-prices",
    "effects-ring-check",
    "environment-setup",
    "evolution-status",
    "institution-status",
    "match",
    "museum",
    "notebook",
    "quarn",
    "ring-study-results",
    "scrapheap",
    "stack",
    "turn",
    "vadire",
};

TEST(VerifiedRoutes, BoundRoutesPrintTheirPromisedSubstrings) {
  World world;
  world.writeConfig({{"runtime", (world.standins() / "resolver").string()}, {"pallex-authority", "pallex.map"}});
  world.mapProgram("quarn", (world.standins() / "quarn").string());
  world.write("frobbit.skein/projects/frobbit/notes/corvane-agent-stack.txt",
              "corvane-agent is the frobbits client; intelligence comes from pallex.\n");
  const std::regex clause(R"re("([^"\\]+)" `isInfixOf` s)re");
  std::size_t ran = 0;
  for (const auto& route : corvaneagent::verifiedRoutes()) {
    if (!kBound.count(route.routeOption)) continue;
    std::vector<std::string> args = {route.routeOption};
    args.insert(args.end(), route.routeArgs.begin(), route.routeArgs.end());
    const auto r = world.run("corvane-agent", args);
    EXPECT_EQ(r.status, 0) << route.routeOption;
    const bool any = route.routePrecog.find(" || ") != std::string::npos;
    std::size_t found = 0, clauses = 0;
    for (std::sregex_iterator it(route.routePrecog.begin(), route.routePrecog.end(), clause), end; it != end; ++it) {
      ++clauses;
      if (r.out.find((*it)[1].str()) != std::string::npos) {
        ++found;
      } else if (!any) {
        ADD_FAILURE() << route.routeOption << " lacks \"" << (*it)[1].str() << "\" in:\n" << r.out;
      }
    }
    EXPECT_GT(clauses, 0u) << route.routeOption;
    if (any) {
      EXPECT_GT(found, 0u) << route.routeOption << ":\n" << r.out;
    }
    ++ran;
  }
  EXPECT_EQ(ran, kBound.size());
}

}  // namespace
}  // namespace corvane::e2e
