/*
 * Checks the printed form of the route records and that it can be read back. show writes a record
 * as text, readsPrec and readList turn such text into a value plus the unread rest, and a failed
 * read gives an empty optional. The samples go through both directions and must come back equal,
 * so a change to the printed form needs a matching change in the reader. Further tests fix what
 * the reader accepts beyond the printed form and what it refuses.
 */
#include "mirelant/routes.hpp"

#include <gtest/gtest.h>

namespace mirelant {
namespace {

using corvane::textform::show;
using corvane::textform::showAt;

TEST(Routes, PrintedForms) {
  const std::string first =
      R"(VerifiedRoute {routeOption = "--list", routeArgs = [], routePrecog = "\\s -> \"--self-test\" `isInfixOf` s"})";
  // Must hold before the table is indexed below, up to element 3.
  ASSERT_EQ(verifiedRoutes().size(), 6u);
  EXPECT_EQ(show(verifiedRoutes()[0]), first);
  EXPECT_EQ(showAt(10, verifiedRoutes()[0]), first);
  EXPECT_EQ(showAt(11, verifiedRoutes()[0]), "(" + first + ")");
  EXPECT_NE(show(verifiedRoutes()[3]).find(R"(routeArgs = ["context","charge"])"), std::string::npos);
  EXPECT_EQ(show(routeOptouts()), "[]");
  const std::string table = show(verifiedRoutes());
  EXPECT_TRUE(table.starts_with("[" + first + ",VerifiedRoute {routeOption = \"--self-test\"")) << table;
  EXPECT_TRUE(table.ends_with("\\\"passthrough=ok\\\" `isInfixOf` s\"}]")) << table;
  // Built by hand, since the optout table is empty and offers no record to show.
  const RouteOptout optout{"--chat-file", "writes a file"};
  EXPECT_EQ(show(optout), R"(RouteOptout {routeOptoutOption = "--chat-file", routeOptoutReason = "writes a file"})");
  EXPECT_EQ(showAt(11, optout), "(" + show(optout) + ")");
  // Character 14 is shown as \SO. Followed directly by H it would read as \SOH, which is character
  // 1, so \& is put between them.
  EXPECT_EQ(show(VerifiedRoute{"\xC3\xA9" "1", {"\x0EH", "\n"}, ""}),
            R"(VerifiedRoute {routeOption = "\233\&1", routeArgs = ["\SO\&H","\n"], routePrecog = ""})");
}

TEST(Routes, Equality) {
  const VerifiedRoute a{"--corvane", {"context", "charge"}, "p"};
  EXPECT_TRUE(a == a);
  EXPECT_FALSE(a != a);
  // The extra parentheses are needed because the macro would otherwise split its argument at the
  // commas inside the braces.
  EXPECT_TRUE(a != (VerifiedRoute{"--corvane", {"charge", "context"}, "p"}));
  EXPECT_TRUE(a != (VerifiedRoute{"--corvane", {"context", "charge"}, "P"}));
  EXPECT_TRUE(a != (VerifiedRoute{"--corvane", {"context"}, "p"}));
  EXPECT_TRUE((RouteOptout{"a", "b"}) == (RouteOptout{"a", "b"}));
  EXPECT_TRUE((RouteOptout{"a", "b"}) != (RouteOptout{"a", "B"}));
}

}  // namespace
}  // namespace mirelant

namespace mirelant {
namespace {

using corvane::textform::readList;
using corvane::textform::readsPrec;
using corvane::textform::show;

// The printed form with the white space between its tokens changed: `gap` before every token
// (and none elsewhere). Text literals are left as they are.
std::string respaced(std::string_view form, std::string_view gap) {
  std::string out;
  bool inText = false, inWord = false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const char c = form[i];
    if (inText) {
      out += c;
      // Copies the escaped character along with its backslash, so that an escaped quote does not
      // end the literal. The form must therefore hold complete literals.
      if (c == '\\') out += form[++i];
      else if (c == '"') inText = false;
      continue;
    }
    // The cast keeps bytes from 80 up from reaching isalnum as negative values, which is undefined
    // behaviour.
    const bool wordChar = std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    if (c == ' ') {
      inWord = false;
      continue;
    }
    // A gap goes in before a word's first character or any single sign, not inside a word. With a
    // newline and tab as gap, "routeArgs = [" becomes three tokens, each with the gap before it.
    if (!(wordChar && inWord)) out += gap;
    inWord = wordChar;
    if (c == '"') inText = true;
    out += c;
  }
  return out;
}

// Adds the hard cases to the real table: quotes, backslashes, control characters, a digit after a
// numeric escape, an empty argument and a record with nothing in it.
std::vector<VerifiedRoute> samples() {
  std::vector<VerifiedRoute> all = verifiedRoutes();
  all.push_back({"q\"uote\\back\nline", {"\x0EH", "\xC3\xA9" "1", ""}, "\t\x7F\x01"});
  all.push_back({"", {}, ""});
  return all;
}

TEST(RoutesReading, EveryPrintedFormReadsBack) {
  for (const auto& route : samples()) {
    const std::string form = show(route);
    // The same record as printed, without spaces between tokens, with other white space, and in
    // three pairs of parentheses.
    for (const std::string& text : {form, respaced(form, ""), respaced(form, "\n\t"), "(((" + form + ")))"}) {
      const auto r = readsPrec<VerifiedRoute>(0, text);
      ASSERT_TRUE(r.has_value()) << text;
      EXPECT_TRUE(r->value == route) << text;
      EXPECT_EQ(r->rest, "") << text;
    }
  }
  const RouteOptout optout{"--x\n", "why \"not\""};
  for (const std::string& text : {show(optout), respaced(show(optout), ""), respaced(show(optout), "\n\t")}) {
    const auto r = readsPrec<RouteOptout>(0, text);
    ASSERT_TRUE(r.has_value()) << text;
    EXPECT_TRUE(r->value == optout);
  }
}

// The reader takes a bare record up to strength 11, although show already adds parentheses there;
// from 12 on they are required. Parentheses must balance, and the rest begins right after the
// value, with its white space kept.
TEST(RoutesReading, PrecedenceParenthesesAndRest) {
  const std::string form = show(verifiedRoutes()[0]);
  EXPECT_TRUE(readsPrec<VerifiedRoute>(11, form).has_value());
  EXPECT_FALSE(readsPrec<VerifiedRoute>(12, form).has_value());
  EXPECT_TRUE(readsPrec<VerifiedRoute>(12, "(" + form + ")").has_value());
  EXPECT_FALSE(readsPrec<VerifiedRoute>(0, "((" + form + ")").has_value());
  const auto r = readsPrec<VerifiedRoute>(0, form + "  tail ");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->rest, "  tail ");
  const auto p = readsPrec<VerifiedRoute>(0, "(" + form + ") )x");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->rest, " )x");
}

TEST(RoutesReading, ValuesInOtherNotations) {
  // A text may also be written as a list of characters, with [] for the empty one, or in
  // parentheses. The escapes are hex 41 for A, octal 102 for B and decimal 67 for C; \& ends the
  // number, so the 8 is a character of its own.
  const auto r = readsPrec<VerifiedRoute>(
      0, R"(VerifiedRoute {routeOption = [], routeArgs = [[],("a"),['b','c']], routePrecog = ("\x41\o102\67\&8")})");
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->value == (VerifiedRoute{"", {"", "a", "bc"}, "ABC8"}));
  const auto empty = readsPrec<VerifiedRoute>(0, R"(VerifiedRoute {routeOption = "", routeArgs = [], routePrecog = ""})");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->value.routeArgs.empty());
}

// Fields must all be there, once and in declared order, with no trailing comma. Tokens are
// compared whole, so == is not taken as = with something after it. Code 1114112 is one past the
// last code point, U+10FFFF.
TEST(RoutesReading, Refusals) {
  const std::string bad[] = {
      R"(VerifiedRoute {routeArgs = [], routeOption = "a", routePrecog = "p"})",
      R"(VerifiedRoute {routeOption = "a", routePrecog = "p"})",
      R"(VerifiedRoute {routeOption = "a", routeOption = "a", routeArgs = [], routePrecog = "p"})",
      R"(VerifiedRoute {routeOption = "a", routeArgs = [], routePrecog = "p", routeExtra = "x"})",
      R"(VerifiedRoute {routeOption = "a", routeArgs = [], routePrecog = "p",})",
      R"(VerifiedRoute {routeOption = "a", routeArgs = ["x",], routePrecog = "p"})",
      R"(VerifiedRoute {routeOption == "a", routeArgs = [], routePrecog = "p"})",
      R"(VerifiedRoute {routeOption => "a", routeArgs = [], routePrecog = "p"})",
      R"(VerifiedRoute "a" [] "p")",
      R"(verifiedRoute {routeOption = "a", routeArgs = [], routePrecog = "p"})",
      R"(VerifiedRouteX {routeOption = "a", routeArgs = [], routePrecog = "p"})",
      R"(Mirelant.VerifiedRoute {routeOption = "a", routeArgs = [], routePrecog = "p"})",
      R"(RouteOptout {routeOptoutOption = "a", routeOptoutReason = "b"})",
      R"(VerifiedRoute {routeOption = "a, routeArgs = [], routePrecog = "p"})",
      R"(VerifiedRoute {routeOption = a, routeArgs = [], routePrecog = "p"})",
      R"(VerifiedRoute {routeOption = 1, routeArgs = [], routePrecog = "p"})",
      R"(VerifiedRoute {routeOption = "\1114112", routeArgs = [], routePrecog = "p"})",
      R"(VerifiedRoute {routeOption = "\X41", routeArgs = [], routePrecog = "p"})",
      R"(VerifiedRoute {routeOption = "a", routeArgs = [], routePrecog = "p")",
      "",
  };
  for (const auto& text : bad) EXPECT_FALSE(readsPrec<VerifiedRoute>(0, text).has_value()) << text;
  EXPECT_FALSE(readsPrec<RouteOptout>(0, R"(RouteOptout {routeOptoutReason = "b", routeOptoutOption = "a"})").has_value());
  EXPECT_FALSE(readsPrec<RouteOptout>(0, R"(RouteOptout "a" "b")").has_value());
}

// Elements may stand in parentheses, text after the closing bracket is left as the rest, and a
// comma with no element after it is refused.
TEST(RoutesReading, Lists) {
  const auto none = readList<VerifiedRoute>("[]");
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->value.empty());
  const auto one = readList<VerifiedRoute>("[" + show(verifiedRoutes()[1]) + "] rest");
  ASSERT_TRUE(one.has_value());
  ASSERT_EQ(one->value.size(), 1u);
  EXPECT_EQ(one->rest, " rest");
  const auto all = readList<VerifiedRoute>(show(verifiedRoutes()));
  ASSERT_TRUE(all.has_value());
  EXPECT_TRUE(all->value == verifiedRoutes());
  EXPECT_EQ(all->rest, "");
  const auto two = readList<VerifiedRoute>("[(" + show(verifiedRoutes()[0]) + ")," + show(verifiedRoutes()[1]) + "]");
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(two->value.size(), 2u);
  EXPECT_FALSE(readList<VerifiedRoute>("[" + show(verifiedRoutes()[0]) + ",]").has_value());
  EXPECT_TRUE(readList<RouteOptout>(show(routeOptouts())).has_value());
}

}  // namespace
}  // namespace mirelant
