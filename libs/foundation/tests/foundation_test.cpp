/*
 * Pins the exact texts that the commands print, the tags given to graphs and the records that
 * describe the routes. A route's option and arguments are fed back into go, and the answer is
 * searched for the substrings that the route's predicate names. Route records are also printed and
 * read back, so their printer and their reader have to change together. Lengths are checked beside
 * the texts, so one changed topic or predicate moves several numbers at once.
 */
#include "corvane/foundation/foundation.hpp"

#include <gtest/gtest.h>

#include "corvane/core/textread.hpp"

namespace corvane::foundation {
namespace {

using textform::show;
using textform::showAt;

TEST(Foundation, CommandTable) {
  // Words match by exact case. The two known words take no arguments, and even one empty string
  // counts as an argument and is refused. An unknown word is reported without its arguments.
  const struct {
    std::string word;
    std::vector<std::string> rest;
    std::string answer;
  } cases[] = {
      {"--list", {}, show(topics())},
      {"--list", {""}, "--list expects no arguments"},
      {"--list", {"x", "y"}, "--list expects no arguments"},
      {"cog-foundation-smoke", {}, foundationSmoke()},
      {"cog-foundation-smoke", {"a", "b"}, "cog-foundation-smoke expects no arguments"},
      {"frob", {"a", "b"}, "unknown corvane-foundation option: frob"},
      {"--LIST", {}, "unknown corvane-foundation option: --LIST"},
      {"", {}, "unknown corvane-foundation option: "},
  };
  for (const auto& c : cases) EXPECT_EQ(go(c.word, c.rest), c.answer) << c.word;
  EXPECT_EQ(go("--list", {}).size(), 135u);
  // Showing the answer adds two outer quotes and a backslash before each of the 24 quotes around
  // the 12 topics: 135 + 24 + 2 = 161.
  EXPECT_EQ(show(go("--list", {})).size(), 161u);
  EXPECT_EQ(topics().size(), 12u);
}

TEST(Foundation, SmokeReport) {
  EXPECT_EQ(foundationSmoke(), "cog-foundation-smoke: ok\npair=pair\nhlist=True\ngraph=False\n");
  EXPECT_EQ(foundationSmoke().size(), 58u);
  // The four newlines become two characters each and two quotes are added: 58 + 4 + 2 = 64.
  EXPECT_EQ(show(foundationSmoke()).size(), 64u);
  EXPECT_EQ(graphTag(), "False");
  using namespace graph;
  // The tag is the text that the output node produces, here "2" from showing the input. A bool
  // result, a failing operation, an open graph and a cycle each give "rejected". In the fourth row
  // the output is y, so the node x that reads from it plays no part.
  const struct {
    Graph graph;
    std::string tag;
  } cases[] = {
      {Graph{{{"x", SourceInput{}, GraphOp::OpShow}}, "x"}, "2"},
      {Graph{{{"x", SourceInput{}, GraphOp::OpEven}}, "x"}, "rejected"},
      {Graph{{{"x", SourceInput{}, GraphOp::OpShow}, {"y", SourceNode{"x"}, GraphOp::OpNot}}, "y"}, "rejected"},
      {Graph{{{"x", SourceNode{"y"}, GraphOp::OpShow}, {"y", SourceInput{}, GraphOp::OpShow}}, "y"}, "2"},
      {openGraphExample(), "rejected"},
      {Graph{{{"x", SourceNode{"x"}, GraphOp::OpShow}}, "x"}, "rejected"},
  };
  for (const auto& c : cases) EXPECT_EQ(graphTagFor(c.graph), c.tag) << show(c.graph);
}

TEST(Foundation, RouteTable) {
  const auto& routes = verifiedRoutes();
  ASSERT_EQ(routes.size(), 2u);
  EXPECT_EQ(routes[0].routePrecog,
            R"(\s -> "foundation" `isInfixOf` s && "TypeFun" `isInfixOf` s && "Datatype" `isInfixOf` s)");
  EXPECT_EQ(routes[0].routePrecog.size(), 87u);
  EXPECT_EQ(routes[1].routePrecog.size(), 136u);
  // Each substring brings two quotes to escape, and the leading backslash is escaped too. Three
  // substrings give 87 + 6 + 1 + 2 = 96, and four give 136 + 8 + 1 + 2 = 147.
  EXPECT_EQ(show(routes[0].routePrecog).size(), 96u);
  EXPECT_EQ(show(routes[1].routePrecog).size(), 147u);
  EXPECT_EQ(show(routes[0]).size(), 166u);
  EXPECT_EQ(show(routes[1]).size(), 231u);
  // The two records, one comma and two brackets: 166 + 231 + 1 + 2 = 400.
  EXPECT_EQ(show(routes).size(), 400u);
  EXPECT_EQ(show(routeOptouts()), "[]");
  EXPECT_EQ(showAt(11, routes[0]), "(" + show(routes[0]) + ")");
  EXPECT_EQ(show(RouteOptout{"x", "y"}), R"(RouteOptout {routeOptoutOption = "x", routeOptoutReason = "y"})");

  // The printed answers hold every substring their predicate names.
  const struct {
    std::vector<std::string> substrings;
  } required[] = {{{"foundation", "TypeFun", "Datatype"}},
                  {{"cog-foundation-smoke: ok", "pair=pair", "hlist=True", "graph=False"}}};
  // `required` has one row per route, in the same order. The ASSERT_EQ on the size above keeps i
  // within it, so a new route needs both the row and the new size.
  for (std::size_t i = 0; i < routes.size(); ++i) {
    EXPECT_EQ(routes[i].routePrecog, infixPredicate(required[i].substrings));
    // The search runs over the shown answer, in which newlines and quotes are escaped. A required
    // substring that contained either would not be found.
    const std::string printed = show(go(routes[i].routeOption, routes[i].routeArgs));
    for (const auto& s : required[i].substrings) EXPECT_NE(printed.find(s), std::string::npos) << s;
  }
}

TEST(Foundation, RouteEquality) {
  const auto& routes = verifiedRoutes();
  EXPECT_EQ(routes[0], routes[0]);
  EXPECT_NE(routes[0], routes[1]);
  const VerifiedRoute ab{"x", {"a", "b"}, "p"};
  const VerifiedRoute ba{"x", {"b", "a"}, "p"};
  EXPECT_NE(ab, ba);
  EXPECT_NE(ab, (VerifiedRoute{"x", {"a"}, "p"}));
  EXPECT_EQ((RouteOptout{"a", "b"}), (RouteOptout{"a", "b"}));
  EXPECT_NE((RouteOptout{"a", "b"}), (RouteOptout{"a", "c"}));
  EXPECT_NE((RouteOptout{"a", "b"}), (RouteOptout{"b", "b"}));
}

TEST(Foundation, RoutesReadBack) {
  for (const auto& route : verifiedRoutes()) {
    // At 0 the record is printed bare, at 11 in parentheses, so both forms are read back. The
    // appended " tail" checks that reading stops right after the value and returns the remainder,
    // its leading blank included.
    for (int prec : {0, 11}) {
      const auto text = showAt(prec, route);
      const auto read = textform::readsPrec<VerifiedRoute>(prec, text + " tail");
      ASSERT_TRUE(read) << text;
      EXPECT_EQ(read->value, route);
      EXPECT_EQ(read->rest, " tail");
      EXPECT_EQ(read->count, 1u);
    }
    // Surrounding blanks and doubled parentheses must not change the value read.
    EXPECT_EQ(textform::readWhole<VerifiedRoute>(" ((" + show(route) + ")) "), route);
  }
  // Bare at 11 and below only; parentheses reset the precedence.
  EXPECT_FALSE(textform::readsPrec<VerifiedRoute>(12, show(verifiedRoutes()[0])));
  EXPECT_TRUE(textform::readsPrec<VerifiedRoute>(12, "(" + show(verifiedRoutes()[0]) + ")"));
  const auto list = textform::readList<VerifiedRoute>(show(verifiedRoutes()));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->value, verifiedRoutes());
  EXPECT_EQ(textform::readWhole<std::vector<RouteOptout>>("[]"), std::vector<RouteOptout>{});
  // The quotes inside the reason have to be escaped when shown and restored when read, otherwise
  // the records would differ.
  const RouteOptout optout{"cmd", "why \"not\""};
  EXPECT_EQ(textform::readWhole<RouteOptout>(show(optout)), optout);
  // Other escapes and a list of characters for a text.
  EXPECT_EQ(textform::readWhole<VerifiedRoute>(
                "VerifiedRoute {routeOption = \"\\x41\\&B\\o103\", routeArgs = [['a'],\"b\\   \\c\"], routePrecog = \"\"}"),
            (VerifiedRoute{"ABC", {"a", "bc"}, ""}));
  // Fields in another order, a missing or extra field, a trailing comma: no reading.
  for (const char* bad : {
           "VerifiedRoute {routeArgs = [], routeOption = \"x\", routePrecog = \"\"}",
           "VerifiedRoute {routeOption = \"x\", routeArgs = []}",
           "VerifiedRoute {routeOption = \"x\", routeArgs = [], routePrecog = \"\",}",
           "verifiedRoute {routeOption = \"x\", routeArgs = [], routePrecog = \"\"}",
           "VerifiedRoute {routeOption = \"x\", routeArgs = [,], routePrecog = \"\"}",
       })
    EXPECT_FALSE(textform::readsPrec<VerifiedRoute>(0, bad)) << bad;
}

}  // namespace
}  // namespace corvane::foundation
