// Reading route entries back from their text form: the shared Frobbits.Types records and
// Sabrel's own pair, which come from the same engine and are held to the same contract here.
#include <gtest/gtest.h>

#include <limits>

#include "corvane/core/textread.hpp"
#include "corvaneagent/routes.hpp"
#include "frobbits/types.hpp"
#include "sabrel/routes.hpp"

namespace {

namespace tf = corvane::textform;

// Bundles one route type with its opt-out type, so the typed suite can run the same tests on both
// pairs through a single parameter.
template <class Route, class Optout>
struct Family {
  using VerifiedRoute = Route;
  using RouteOptout = Optout;
};
using SharedRecords = Family<frobbits::VerifiedRoute, frobbits::RouteOptout>;
using SabrelRecords = Family<sabrel::VerifiedRoute, sabrel::RouteOptout>;

// The base class depends on the template parameter, so the tests have to fetch VR and RO again
// through TestFixture.
template <class F>
class RouteReading : public ::testing::Test {
 protected:
  using VR = typename F::VerifiedRoute;
  using RO = typename F::RouteOptout;

  // Hand-made entries cover empty values, control characters, quotes and text beyond ASCII. The
  // byte 0x0E before H matters because the escape name SO followed by H could be read as SOH. The
  // literal is split before "1'" because C++ would take the 1 as one more hex digit.
  static std::vector<VR> routes() {
    std::vector<VR> out = {
        VR{"turn", {"gan-compile-003"}, R"(\s -> "FROBBITS_TURN_V1" `isInfixOf` s && "workboard-turn:" `isInfixOf` s)"},
        VR{"", {}, ""},
        VR{"x", {"a", "b", ""}, "tab\tline\nquote\"back\\\x01H\x0EH\x7F\xC3\xA9" "1'"},
        VR{"\xF0\x9F\x98\x80", {"\xE3\x80\x80"}, "(paren) [bracket] {brace} = == =>"},
    };
    // The branch not taken is never instantiated, which is needed because the two tables hold
    // different types. Taking begin and end from separate calls requires the table function to
    // return the same container both times.
    if constexpr (std::is_same_v<VR, sabrel::VerifiedRoute>)
      out.insert(out.end(), sabrel::verifiedRoutes().begin(), sabrel::verifiedRoutes().end());
    else
      out.insert(out.end(), corvaneagent::verifiedRoutes().begin(), corvaneagent::verifiedRoutes().end());
    return out;
  }
  // Same scheme as routes(): a few awkward texts first, then the real table that belongs to the
  // record type.
  static std::vector<RO> optouts() {
    std::vector<RO> out = {RO{"repl", "interactive shell driver; exercised by operators, not generated cogs"},
                           RO{"", ""}, RO{"a\nb", "\\\""}};
    if constexpr (std::is_same_v<RO, sabrel::RouteOptout>)
      out.insert(out.end(), sabrel::routeOptouts().begin(), sabrel::routeOptouts().end());
    else
      out.insert(out.end(), corvaneagent::routeOptouts().begin(), corvaneagent::routeOptouts().end());
    return out;
  }
};
using Families = ::testing::Types<SharedRecords, SabrelRecords>;
TYPED_TEST_SUITE(RouteReading, Families);

// Shows an entry at several precedences and reads it back, expecting an equal value, no leftover
// text and exactly one reading. A failed ASSERT leaves just this helper, so the caller goes on
// with its next entry.
template <class T>
void expectReadsBack(const T& entry) {
  for (int prec : {0, 10, 11}) {
    const std::string shown = tf::showAt(prec, entry);
    const auto r = tf::readsPrec<T>(prec, shown);
    ASSERT_TRUE(r) << shown;
    EXPECT_TRUE(r->value == entry) << shown;
    EXPECT_EQ(r->rest, "");
    EXPECT_EQ(r->count, 1u);
  }
  const std::string bare = tf::show(entry);
  // At precedence 12 a bare record is refused, while the form shown at 11 is accepted because it
  // carries parentheses. Extra pairs do no harm.
  EXPECT_FALSE(tf::readsPrec<T>(12, bare)) << bare;
  EXPECT_TRUE(tf::readsPrec<T>(12, tf::showAt(11, entry)));
  EXPECT_TRUE(tf::readsPrec<T>(12, "((" + bare + "))"));
  // A whole reading allows white space on both sides but no further token, whereas readsPrec hands
  // the remainder back in rest.
  EXPECT_TRUE(tf::readWhole<T>(" \n" + bare + "\t "));
  EXPECT_FALSE(tf::readWhole<T>(bare + " x"));
}

TYPED_TEST(RouteReading, EveryEntryReadsBack) {
  using VR = typename TestFixture::VR;
  using RO = typename TestFixture::RO;
  for (const auto& e : this->routes()) expectReadsBack(e);
  for (const auto& e : this->optouts()) expectReadsBack(e);
  std::string list;
  tf::showList(list, this->routes());
  const auto all = tf::readList<VR>(list);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->value, this->routes());
  EXPECT_EQ(all->rest, "");
  EXPECT_EQ(tf::readList<VR>("(" + list + ")")->value, this->routes());
  std::string optoutList;
  tf::showList(optoutList, this->optouts());
  EXPECT_EQ(tf::readWhole<std::vector<RO>>(optoutList), this->optouts());
  EXPECT_EQ(tf::readList<RO>("[ ]")->value, std::vector<RO>{});
  // List elements may be bare or in parentheses, in the same list and without a blank after the
  // comma.
  const auto two = tf::readList<RO>("[" + tf::show(this->optouts()[0]) + "," + tf::showAt(11, this->optouts()[1]) + "]");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->value, (std::vector<RO>{this->optouts()[0], this->optouts()[1]}));
}

TYPED_TEST(RouteReading, WhiteSpaceBetweenTokens) {
  using VR = typename TestFixture::VR;
  const VR entry{"turn", {"a", "b"}, "p"};
  const std::vector<std::string> tokens = {"VerifiedRoute", "{", "routeOption", "=", "\"turn\"", ",", "routeArgs",
                                           "=", "[", "\"a\"", ",", "\"b\"", "]", ",", "routePrecog", "=", "\"p\"", "}"};
  // One text has nothing between the tokens and the other a line feed and a tab after every token.
  // Both must give the same entry.
  std::string tight, loose;
  for (const auto& t : tokens) {
    tight += t;
    loose += t + "\n\t";
  }
  EXPECT_EQ(tf::readWhole<VR>(tight), entry);
  EXPECT_EQ(tf::readWhole<VR>(loose), entry);
  // The bytes C2 A0 are a no-break space, which counts as leading white space. Blanks after the
  // closing brace are not consumed, so they come back at the front of rest.
  const auto r = tf::readsPrec<VR>(0, "\xC2\xA0 \n" + tf::show(entry) + " \t, next");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->value, entry);
  EXPECT_EQ(r->rest, " \t, next");
}

TYPED_TEST(RouteReading, Rejections) {
  using VR = typename TestFixture::VR;
  using RO = typename TestFixture::RO;
  // Fields must appear once each, in declared order, under their exact names and with a lone
  // equals sign. Positional form, qualified names, stray commas and unclosed quotes or brackets
  // fail too. The escape 1114112 is one above the largest code point, 1114111.
  const char* routes[] = {
      R"(VerifiedRoute {routeArgs = [], routeOption = "", routePrecog = ""})",
      R"(VerifiedRoute {routeOption = "", routePrecog = ""})",
      R"(VerifiedRoute {routeOption = "", routeOption = "", routeArgs = [], routePrecog = ""})",
      R"(VerifiedRoute {RouteOption = "", routeArgs = [], routePrecog = ""})",
      R"(VerifiedRoute {routeOptoutOption = "", routeOptoutReason = ""})",
      R"(VerifiedRoute {routeOption == "", routeArgs = [], routePrecog = ""})",
      R"(VerifiedRoute {routeOption => "", routeArgs = [], routePrecog = ""})",
      R"(VerifiedRoute {routeOption "", routeArgs = [], routePrecog = ""})",
      R"(VerifiedRouteX {routeOption = "", routeArgs = [], routePrecog = ""})",
      R"(Frobbits.Types.VerifiedRoute {routeOption = "", routeArgs = [], routePrecog = ""})",
      R"(VerifiedRoute {routeOption = "", routeArgs = [], routePrecog = "",})",
      R"(VerifiedRoute {routeOption = "", routeArgs = [,"x"], routePrecog = ""})",
      R"(VerifiedRoute {routeOption = "", routeArgs = ["x",], routePrecog = ""})",
      R"(VerifiedRoute {routeOption = "abc, routeArgs = [], routePrecog = ""})",
      R"(VerifiedRoute {routeOption = "\q", routeArgs = [], routePrecog = ""})",
      R"(VerifiedRoute {routeOption = "\1114112", routeArgs = [], routePrecog = ""})",
      R"(VerifiedRoute {routeOption = 5, routeArgs = [], routePrecog = ""})",
      R"(VerifiedRoute {routeOption = turn, routeArgs = [], routePrecog = ""})",
      R"(VerifiedRoute "" [] "")",
      R"(VerifiedRoute {routeOption = "", routeArgs = [], routePrecog = "")",
      R"((VerifiedRoute {routeOption = "", routeArgs = [], routePrecog = ""})",
      R"(RouteOptout {routeOptoutOption = "", routeOptoutReason = ""})",
  };
  for (const char* text : routes) EXPECT_FALSE(tf::readsPrec<VR>(0, text)) << text;
  // This text is well formed and fails just because of the precedence.
  EXPECT_FALSE(tf::readsPrec<VR>(12, R"(VerifiedRoute {routeOption = "", routeArgs = [], routePrecog = ""})"));
  EXPECT_FALSE(tf::readsPrec<RO>(0, R"(RouteOptout {routeOption = "", routeArgs = [], routePrecog = ""})"));
  EXPECT_FALSE(tf::readsPrec<RO>(0, R"(RouteOptout {routeOptoutReason = "", routeOptoutOption = ""})"));
  EXPECT_FALSE(tf::readsPrec<RO>(0, R"(RouteOptout {routeOptoutOption = ""})"));
  EXPECT_FALSE(tf::readsPrec<RO>(0, R"(RouteOptout {routeOptoutOption = "", routeOptoutReason = "", })"));
  // A numeric escape far beyond the largest code point fails at once and never wraps around.
  EXPECT_FALSE(tf::readsPrec<RO>(
      0, R"(RouteOptout {routeOptoutOption = "\)" + std::string(10000, '9') + R"(", routeOptoutReason = ""})"));
  // 4294967361 is 2^32 + 65, so 32-bit arithmetic would wrap it to 65 and read the letter A. The
  // leading zeros make sure that digit count alone does not decide.
  EXPECT_FALSE(tf::readsPrec<RO>(
      0, R"(RouteOptout {routeOptoutOption = "\)" + std::string(20, '0') + R"(4294967361", routeOptoutReason = ""})"));
}

TYPED_TEST(RouteReading, TextValueReadings) {
  using RO = typename TestFixture::RO;
  // A text may be a string literal or a list of characters, and count is the number of ways to
  // read it. Parentheses around a character list add one reading per pair, so one pair gives 2 and
  // two pairs give 3, while those around a string literal or a single character add none. In the
  // first case \& ends the number, so 1234 gives the bytes D3 92 and the 5 stays a separate
  // character.
  const struct {
    const char* value;
    std::string text;
    std::uint64_t count;
  } cases[] = {
      {R"("\1234\&5")", "\xD3\x92" "5", 1},
      {R"("\SOH")", "\x01", 1},
      {R"("\SO\&H")", "\x0EH", 1},
      {R"("\^A")", "\x01", 1},
      {R"("\x41")", "A", 1},
      {R"("\o101")", "A", 1},
      {R"("a\  	 \b")", "ab", 1},
      {"['r','e','p','l']", "repl", 1},
      {"[ 'r' , ( 'e' ) ]", "re", 1},
      {"[]", "", 1},
      {R"(("x"))", "x", 1},
      {"(['x','y'])", "xy", 2},
      {"((['x']))", "x", 3},
      {"['\"']", "\"", 1},
  };
  for (const auto& c : cases) {
    const std::string form = std::string(R"(RouteOptout {routeOptoutOption = )") + c.value + R"(, routeOptoutReason = ""})";
    const auto r = tf::readsPrec<RO>(0, form);
    ASSERT_TRUE(r) << form;
    EXPECT_EQ(r->value.routeOptoutOption, c.text) << form;
    EXPECT_EQ(r->count, c.count) << form;
    EXPECT_EQ(r->rest, "");
  }
}

TYPED_TEST(RouteReading, ReadingsStayOneValue) {
  using VR = typename TestFixture::VR;
  std::string args = "[";
  // Each element has two readings, so 64 of them make 2^64, one more than the counter can hold.
  // The count must stop at its maximum and not wrap to 0, and a single value is kept because that
  // many could not be listed.
  for (int i = 0; i < 64; ++i) args += std::string(i ? "," : "") + "(['a'])";
  args += "]";
  const auto r = tf::readsPrec<VR>(0, R"(VerifiedRoute {routeOption = "", routeArgs = )" + args + R"(, routePrecog = ""})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->value.routeArgs, std::vector<std::string>(64, "a"));
  EXPECT_EQ(r->count, std::numeric_limits<std::uint64_t>::max());

  // A million nested parentheses would endanger the stack of a reader that recursed once per pair.
  // The unclosed form must fail just as cleanly.
  const std::string deep = std::string(1000000, '(') + tf::show(VR{"w", {}, ""}) + std::string(1000000, ')');
  EXPECT_EQ(tf::readWhole<VR>(deep), (VR{"w", {}, ""}));
  EXPECT_FALSE(tf::readWhole<VR>(std::string(1000000, '(')));
}

// The program's own tables read back whole, each as one list.
TEST(RouteReadingTables, AgentTablesReadBackAsLists) {
  // Exact sizes catch an entry that was lost or added unnoticed, so they have to change together
  // with the tables.
  ASSERT_EQ(corvaneagent::verifiedRoutes().size(), 35u);
  ASSERT_EQ(corvaneagent::routeOptouts().size(), 42u);
  EXPECT_EQ(tf::readWhole<std::vector<frobbits::VerifiedRoute>>(tf::show(corvaneagent::verifiedRoutes())),
            corvaneagent::verifiedRoutes());
  EXPECT_EQ(tf::readWhole<std::vector<frobbits::RouteOptout>>(tf::show(corvaneagent::routeOptouts())),
            corvaneagent::routeOptouts());
  EXPECT_EQ(tf::readWhole<std::vector<sabrel::VerifiedRoute>>(tf::show(sabrel::verifiedRoutes())),
            sabrel::verifiedRoutes());
  EXPECT_EQ(tf::readWhole<std::vector<sabrel::RouteOptout>>(tf::show(sabrel::routeOptouts())), sabrel::routeOptouts());
}

// Hexadecimal 41 and octal 101 are both 65, the letter A. The reader's rule depends on the record
// type: Sabrel's accepts the capitals X and O, also inside a character list, and the shared type
// refuses the same text.
TEST(RouteReadingEscapes, CapitalBasesOnlyForSabrel) {
  const char* form = R"(RouteOptout {routeOptoutOption = "\X41\O101", routeOptoutReason = ['\X42']})";
  const auto sabrelReading = tf::readWhole<sabrel::RouteOptout>(form);
  ASSERT_TRUE(sabrelReading);
  EXPECT_EQ(sabrelReading->routeOptoutOption, "AA");
  EXPECT_EQ(sabrelReading->routeOptoutReason, "B");
  EXPECT_FALSE(tf::readWhole<frobbits::RouteOptout>(form));
}

}  // namespace
