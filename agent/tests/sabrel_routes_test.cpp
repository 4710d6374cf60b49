/*
 * Checks the sabrel option entry: `go` takes a word with its arguments and answers with text,
 * errors included. The route tables describe the same words as data, and one test ties the two
 * together by running the verified routes through `go` and looking for the texts they demand. The
 * rest pins how table rows are shown as text and compared, since the shown form has its own
 * quoting and escaping rules.
 */
#include "sabrel/routes.hpp"

#include <gtest/gtest.h>

namespace sabrel {
namespace {

namespace tf = corvane::textform;

// The word is matched exactly, so other letter case or a trailing blank makes it unknown. The word
// is judged before its arguments: "quit" with an argument is reported as an unknown option, not as
// having too many arguments. An empty string still counts as one argument, so {""} is refused
// where {} is accepted.
TEST(SabrelOptionEntry, Words) {
  const struct {
    std::string word;
    std::vector<std::string> args;
    std::string answer;
  } cases[] = {
      {"--list", {}, R"(["--list","cog-complete"])"},
      {"--list", {"x"}, "--list expects no arguments"},
      {"--list", {""}, "--list expects no arguments"},
      {"cog-complete", {}, "cog-complete: ok\nprefix-match: submit-job\nprefix-empty: none\nexact: quit\n"},
      {"cog-complete", {"x", "y"}, "cog-complete expects no arguments"},
      {"quit", {"x"}, "unknown sabrel option: quit"},
      {"repl", {}, "unknown sabrel option: repl"},
      {"", {}, "unknown sabrel option: "},
      {"COG-COMPLETE", {}, "unknown sabrel option: COG-COMPLETE"},
      {"--list ", {}, "unknown sabrel option: --list "},
  };
  for (const auto& c : cases) EXPECT_EQ(go(c.word, c.args), c.answer) << c.word;
  EXPECT_EQ(cogComplete(), go("cog-complete", {}));
}

TEST(SabrelRoutes, TablesAndPredicates) {
  ASSERT_EQ(verifiedRoutes().size(), 2u);
  EXPECT_EQ(verifiedRoutes()[0], (VerifiedRoute{"--list", {}, R"(\s -> "--list" `isInfixOf` s)"}));
  EXPECT_EQ(verifiedRoutes()[1],
            (VerifiedRoute{"cog-complete",
                           {},
                           R"(\s -> "cog-complete: ok" `isInfixOf` s && "prefix-match: submit-job" `isInfixOf` s && )"
                           R"("prefix-empty: none" `isInfixOf` s && "exact: quit" `isInfixOf` s)"}));
  ASSERT_EQ(routeOptouts().size(), 1u);
  // Every expectation of a verified route holds for the entry's own answer.
  for (const auto& route : verifiedRoutes()) {
    const std::string answer = go(route.routeOption, route.routeArgs);
    std::size_t from = 0;
    // Collects the double-quoted pieces of the predicate text. For the "--list" route the opening
    // quote is at 6 and the closing one at 13, so substr(7, 6) gives --list. The scan relies on
    // quotes coming in pairs.
    while ((from = route.routePrecog.find('"', from)) != std::string::npos) {
      const std::size_t close = route.routePrecog.find('"', from + 1);
      const std::string required = route.routePrecog.substr(from + 1, close - from - 1);
      EXPECT_NE(answer.find(required), std::string::npos) << route.routeOption << ": " << required;
      // Continue behind the closing quote; starting on it would take the text between two pieces
      // for a piece.
      from = close + 1;
    }
  }
}

TEST(SabrelRoutes, TextForms) {
  const std::string optout =
      R"(RouteOptout {routeOptoutOption = "repl", routeOptoutReason = "interactive shell driver; exercised by )"
      R"(operators, not generated cogs"})";
  EXPECT_EQ(tf::show(routeOptouts()[0]), optout);
  // A record gets parentheses from precedence 11 upwards; 10 still shows it bare.
  EXPECT_EQ(tf::showAt(11, routeOptouts()[0]), "(" + optout + ")");
  EXPECT_EQ(tf::showAt(10, routeOptouts()[0]), optout);
  EXPECT_EQ(tf::show(verifiedRoutes()[0]),
            R"(VerifiedRoute {routeOption = "--list", routeArgs = [], routePrecog = "\\s -> \"--list\" `isInfixOf` s"})");
  EXPECT_EQ(tf::show(VerifiedRoute{}), R"(VerifiedRoute {routeOption = "", routeArgs = [], routePrecog = ""})");
  // The input is UTF-8 and the shown form escapes code points, so C3 A9 becomes \233. A \& follows
  // where the next character would be read into the escape: before the digit 1, and between \SO
  // and H, which would otherwise read as \SOH. The literal is split before the 1 because C++ would
  // take that digit into the hex escape too.
  EXPECT_EQ(tf::show(VerifiedRoute{"o", {"a", "b"}, "\xC3\xA9" "1\xC3\xA9x\x0EH\x01\t\x7F'"}),
            R"(VerifiedRoute {routeOption = "o", routeArgs = ["a","b"], routePrecog = "\233\&1\233x\SO\&H\SOH\t\DEL'"})");
}

TEST(SabrelRoutes, Equality) {
  // The unequal cases differ from this row in one field at a time, so a comparison that skips a
  // field fails here.
  const VerifiedRoute a{"o", {"x", "y"}, "p"};
  const struct {
    VerifiedRoute b;
    bool equal;
  } cases[] = {
      {a, true},
      {{"o", {"x", "y"}, "q"}, false},
      {{"o", {"x"}, "p"}, false},
      {{"O", {"x", "y"}, "p"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(a == c.b, c.equal);
    EXPECT_EQ(a != c.b, !c.equal);
  }
  EXPECT_FALSE((RouteOptout{"a", "b"} == RouteOptout{"a", "c"}));
}

}  // namespace
}  // namespace sabrel
