// The agent's route self-description: its size and order, the shape of every test text, and
// that every word it names is one the program answers.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "corvane/core/textform.hpp"
#include "corvaneagent/routes.hpp"
#include "frobbits/agent/forward.hpp"
#include "frobbits/agent/own_words.hpp"

namespace corvaneagent {
namespace {

TEST(RouteRegistry, HoldsItsEntriesInOrder) {
  const auto& routes = verifiedRoutes();
  const auto& optouts = routeOptouts();
  ASSERT_EQ(routes.size(), 35u);
  ASSERT_EQ(optouts.size(), 42u);
  EXPECT_EQ(routes.front().routeOption, "--help");
  EXPECT_EQ(routes[3].routeOption, "effects-ring-check");
  EXPECT_EQ(routes.back().routeOption, "quarn");
  EXPECT_EQ(routes.back().routeArgs, std::vector<std::string>{"batch-learning"});
  EXPECT_EQ(routes[29].routeArgs, (std::vector<std::string>{"operational institution", "--max", "3"}));
  EXPECT_EQ(optouts.front().routeOptoutOption, "dispatch");
  EXPECT_EQ(optouts.back().routeOptoutOption, "firm-academy-run");
  EXPECT_EQ(optouts.back().routeOptoutReason, "uses the production live workflow executor without an academy landing shortcut");
}

TEST(RouteRegistry, TestTextsHaveTheirFixedShape) {
  const auto& routes = verifiedRoutes();
  EXPECT_EQ(routes[0].routePrecog, "\\s -> \"corvane-agent\" `isInfixOf` s");
  EXPECT_EQ(routes[0].routePrecog.size(), 35u);
  EXPECT_EQ(routes[7].routePrecog,
            "\\s -> \"FROBBITS_TURN_V1\" `isInfixOf` s && \"workboard-turn:\" `isInfixOf` s");
  EXPECT_EQ(routes[7].routePrecog.size(), 73u);
  EXPECT_EQ(routes[5].routePrecog,
            "\\s -> \"workboard-auto-assign:\" `isInfixOf` s || \"workboard-assign:\" `isInfixOf` s");
  const std::regex all(R"(\\s -> ("[^"\\]+" `isInfixOf` s)( && "[^"\\]+" `isInfixOf` s)*)");
  for (std::size_t i = 0; i < routes.size(); ++i) {
    const auto& p = routes[i].routePrecog;
    if (i == 5) continue;
    EXPECT_TRUE(std::regex_match(p, all)) << i + 1 << ": " << p;
    EXPECT_EQ(p.find(" || "), std::string::npos) << i + 1;
  }
}

TEST(RouteRegistry, NamesOnlyWordsThatTheProgramAnswers) {
  std::set<std::string> answered = {"effects-ring-check"};
  for (const auto& row : frobbits::agent::agentOwnRows()) answered.emplace(row.word);
  for (const auto w : frobbits::agent::agentForwardedCommands) answered.emplace(w);
  std::set<std::string> verified, optedOut;
  for (const auto& r : verifiedRoutes()) {
    EXPECT_TRUE(answered.count(r.routeOption)) << r.routeOption;
    EXPECT_TRUE(verified.insert(r.routeOption).second) << "twice: " << r.routeOption;
  }
  for (const auto& o : routeOptouts()) {
    EXPECT_TRUE(answered.count(o.routeOptoutOption)) << o.routeOptoutOption;
    EXPECT_TRUE(optedOut.insert(o.routeOptoutOption).second) << "twice: " << o.routeOptoutOption;
    EXPECT_FALSE(verified.count(o.routeOptoutOption)) << "in both: " << o.routeOptoutOption;
  }
  for (const char* w : {"roster", "workboard", "powerups"}) {
    EXPECT_FALSE(verified.count(w)) << w;
    EXPECT_FALSE(optedOut.count(w)) << w;
  }
}

TEST(RouteRegistry, SharedReasonsAreEqualInPairs) {
  const auto& o = routeOptouts();
  EXPECT_EQ(o[19].routeOptoutReason, o[20].routeOptoutReason);
  EXPECT_EQ(o[22].routeOptoutReason, o[23].routeOptoutReason);
  EXPECT_EQ(o[25].routeOptoutReason, o[26].routeOptoutReason);
  EXPECT_NE(o[20].routeOptoutReason, o[21].routeOptoutReason);
}

TEST(RouteRegistry, EntriesPrintInTheirTextForm) {
  EXPECT_EQ(corvane::textform::show(routeOptouts()[0]),
            "RouteOptout {routeOptoutOption = \"dispatch\", routeOptoutReason = \"requires rank-aware frobbits "
            "realization batch\"}");
  EXPECT_EQ(corvane::textform::show(verifiedRoutes()[0]),
            "VerifiedRoute {routeOption = \"--help\", routeArgs = [], routePrecog = \"\\\\s -> \\\"corvane-agent\\\" "
            "`isInfixOf` s\"}");
}

}  // namespace
}  // namespace corvaneagent
