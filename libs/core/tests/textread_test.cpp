/*
 * Checks the reader that turns shown text back into values. readsPrec takes one value from the
 * front of a text and returns it with the unread rest and the number of ways it can be read;
 * readWhole accepts nothing but white space after the value. The types declared first go through
 * showAt and back in expectRoundTrip. The later tests feed hand-written texts: odd spacing, runs
 * of parentheses, character lists, type-specific escapes, and malformed forms that must be
 * refused.
 */
#include "corvane/core/textread.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::textform {
namespace {

CORVANE_ENUM(Hue, Red, Green, Blue)

struct Arg {
  std::int64_t n = 0;
};
// Arg, Bare and Pairish have one, no and two arguments. The difference matters to the precedence
// rules, since a constructor without arguments needs no parentheses.
CORVANE_POSITIONAL(Arg, n)
struct Bare {};
CORVANE_POSITIONAL(Bare)
struct Pairish {
  Arg a;
  std::string s;
};
CORVANE_POSITIONAL(Pairish, a, s)

struct Entry {
  std::string name;
  std::vector<std::string> args;
  std::string note;
};
CORVANE_RECORD(Entry, name, args, note)

struct Wide {
  std::int64_t n = 0;
  bool flag = false;
  Hue hue = Hue::Red;
  std::vector<std::pair<std::string, std::int64_t>> scores;
  Either<std::string, Entry> outcome = Either<std::string, Entry>::left("");
  std::optional<std::int64_t> maybe;
  Either<Arg, Unit> checked = Either<Arg, Unit>::right(Unit{});
  std::variant<Arg, Bare> choice = Bare{};
  std::vector<Entry> entries;
};
CORVANE_RECORD(Wide, n, flag, hue, scores, outcome, maybe, checked, choice, entries)

struct Capital {
  std::string s;
};
CORVANE_RECORD(Capital, s)
CORVANE_READ_ESCAPES(Capital, literal::EscapeMode::CapitalBases)

Entry sampleEntry() { return Entry{"turn", {"gan-compile-003", "a\"b\\c\n\xC3\xA9" "1"}, "\\out -> \"x\" `isInfixOf` out"}; }

// Gives every field a value other than its default. The negative numbers stand in different
// surroundings: -1 in a pair is shown bare, but -3 in the optional as `Just (-3)` and -2 as `Left
// (Arg (-2))`, so the reader meets both forms.
Wide sampleWide() {
  Wide w;
  w.n = std::numeric_limits<std::int64_t>::min();
  w.flag = true;
  w.hue = Hue::Blue;
  w.scores = {{"a", 7}, {"b", -1}};
  w.outcome = Either<std::string, Entry>::right(sampleEntry());
  w.maybe = -3;
  w.checked = Either<Arg, Unit>::left(Arg{-2});
  w.choice = Arg{5};
  w.entries = {sampleEntry(), Entry{}};
  return w;
}

// Reads at the precedence the value was shown at, and expects nothing left over and exactly one
// reading. A failed ASSERT leaves only this helper, so the calling test goes on with its next
// value.
template <class T>
void expectRoundTrip(const T& value, int prec) {
  const std::string shown = showAt(prec, value);
  const auto r = readsPrec<T>(prec, shown);
  ASSERT_TRUE(r) << shown;
  EXPECT_TRUE(r->value == value) << shown;
  EXPECT_EQ(r->rest, "") << shown;
  EXPECT_EQ(r->count, 1u) << shown;
}

TEST(TextRead, RoundTripsEveryKindAtEveryPrecedence) {
  // The precedences lie on both sides of the borders: 6 and 7 for the minus sign, 10 and 11 for
  // constructors with arguments.
  for (int prec : {0, 6, 7, 10, 11}) {
    expectRoundTrip(sampleEntry(), prec);
    expectRoundTrip(Entry{}, prec);
    expectRoundTrip(sampleWide(), prec);
    expectRoundTrip(Wide{}, prec);
    expectRoundTrip(Hue::Green, prec);
    expectRoundTrip(Arg{-4}, prec);
    expectRoundTrip(Bare{}, prec);
    expectRoundTrip(Pairish{Arg{1}, "x"}, prec);
    expectRoundTrip(std::int64_t{-9}, prec);
    // Shown as `\SOHH` and `\SO\&H` after the quote, so the reader must prefer the longer name
    // `\SOH` to `\SO` followed by H.
    expectRoundTrip(std::string("q\"\x01H\x0EH"), prec);
    expectRoundTrip(std::vector<Entry>{sampleEntry(), sampleEntry()}, prec);
    expectRoundTrip(std::pair<std::string, std::int64_t>{"a", -1}, prec);
    expectRoundTrip(Either<Arg, Unit>::left(Arg{-2}), prec);
    expectRoundTrip(Either<Arg, Unit>::right(Unit{}), prec);
    expectRoundTrip(std::optional<Arg>{Arg{3}}, prec);
    expectRoundTrip(std::optional<Arg>{}, prec);
    expectRoundTrip(true, prec);
    expectRoundTrip(Unit{}, prec);
  }
}

TEST(TextRead, PrecedenceDecidesTheBareForm) {
  const std::string entry = show(sampleEntry());
  // The reader takes a bare record up to 11, one step further than showAt writes it; from 12 on it
  // needs parentheses. Once inside them the outer precedence no longer counts, so the doubled pair
  // reads at 100 as well.
  EXPECT_TRUE(readsPrec<Entry>(11, entry));
  EXPECT_FALSE(readsPrec<Entry>(12, entry));
  EXPECT_TRUE(readsPrec<Entry>(12, "(" + entry + ")"));
  EXPECT_TRUE(readsPrec<Entry>(100, "((" + entry + "))"));
  // Positional constructors with arguments are bare only up to 10.
  EXPECT_TRUE(readsPrec<Arg>(10, "Arg 1"));
  EXPECT_FALSE(readsPrec<Arg>(11, "Arg 1"));
  EXPECT_TRUE(readsPrec<Bare>(50, "Bare"));
  EXPECT_TRUE(readsPrec<Hue>(50, "Red"));
  // `Right` has an argument, so it needs parentheses at 11 even though that argument is just `()`.
  EXPECT_FALSE((readsPrec<Either<Arg, Unit>>(11, "Right ()")));
  EXPECT_TRUE((readsPrec<Either<Arg, Unit>>(11, "(Right ())")));
}

TEST(TextRead, WhiteSpaceAndRest) {
  const Entry e = sampleEntry();
  const std::string shown = show(e);
  // Between every two tokens: nothing at all, or a line feed and a tab.
  std::vector<std::string> tokens;
  // Cuts the text into string literals, runs of letters and digits, and single other characters.
  // readTextLiteral gives the end of a literal, so blanks and punctuation inside one stay part of
  // its token. This suffices for an Entry, which has no underscore and no two-character symbol
  // outside its literals.
  for (std::size_t i = 0; i < shown.size();) {
    if (shown[i] == '"') {
      const auto lit = literal::readTextLiteral(shown, i);
      tokens.emplace_back(shown.substr(i, lit->end - i));
      i = lit->end;
    } else if (std::isalnum(static_cast<unsigned char>(shown[i]))) {
      std::size_t j = i;
      while (j < shown.size() && std::isalnum(static_cast<unsigned char>(shown[j]))) ++j;
      tokens.emplace_back(shown.substr(i, j - i));
      i = j;
    } else {
      if (shown[i] != ' ') tokens.emplace_back(1, shown[i]);
      ++i;
    }
  }
  std::string tight, loose;
  for (const auto& token : tokens) {
    // Leaving out all blanks works because no two words of an Entry are neighbours; `Arg 1` could
    // not be squeezed this way.
    tight += token;
    loose += "\n\t" + token;
  }
  for (const std::string& form : {tight, loose}) {
    const auto r = readsPrec<Entry>(0, form);
    ASSERT_TRUE(r) << form;
    EXPECT_TRUE(r->value == e);
  }
  // White space before the value is skipped, U+00A0 included, but what follows the value stays in
  // rest untouched. readWhole then accepts trailing blanks and refuses the `x`.
  const auto r = readsPrec<Entry>(0, " \t\n\xC2\xA0" + shown + " \n tail ");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->rest, " \n tail ");
  EXPECT_FALSE(readWhole<Entry>(shown + " x"));
  EXPECT_TRUE(readWhole<Entry>(" " + shown + " \n"));
}

TEST(TextRead, TextValues) {
  // A string is read from a literal or from a list of character literals. Parentheses around a
  // literal add no reading, but each pair around a list adds one: `['a']` has 1, `(['a'])` has 2
  // and `((['a']))` has 3. Parentheses around a single character in the list add none. In the
  // refused rows the count is not compared.
  const struct {
    const char* form;
    std::optional<std::string> text;
    std::uint64_t count;
  } cases[] = {
      {R"("abc")", "abc", 1},
      {R"((("abc")))", "abc", 1},
      {"['r','e','p','l']", "repl", 1},
      {"[ ( 'r' ) , ('e') ]", "re", 1},
      {"[]", "", 1},
      {"[ ]", "", 1},
      {"(['a'])", "a", 2},
      {"((['a']))", "a", 3},
      {"([])", "", 2},
      {"['\\'','\"']", "'\"", 1},
      {"[,'a']", std::nullopt, 0},
      {"['a',]", std::nullopt, 0},
      {"['a' 'b']", std::nullopt, 0},
      {"['ab']", std::nullopt, 0},
      {"[\"a\"]", std::nullopt, 0},
      {"abc", std::nullopt, 0},
      {"5", std::nullopt, 0},
      {R"("abc)", std::nullopt, 0},
      {"((\"a\")", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const auto r = readsPrec<std::string>(0, c.form);
    EXPECT_EQ(r.has_value(), c.text.has_value()) << c.form;
    if (r && c.text) {
      EXPECT_EQ(r->value, *c.text) << c.form;
      EXPECT_EQ(r->count, c.count) << c.form;
      EXPECT_EQ(r->rest, "") << c.form;
    }
  }
}

TEST(TextRead, ReadingsMultiplyAndSaturate) {
  std::string list = "[";
  for (int i = 0; i < 64; ++i) list += std::string(i ? "," : "") + "(['x'])";
  list += "]";
  const auto r = readsPrec<std::vector<std::string>>(0, list);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->value.size(), 64u);
  // Each of the 64 elements reads two ways, which makes 2^64 in all, one more than the type can
  // hold; the count stays at the maximum instead of wrapping to 0.
  EXPECT_EQ(r->count, std::numeric_limits<std::uint64_t>::max());
  const auto two = readsPrec<Entry>(0, R"(Entry {name = (['a']), args = [(['b']),"c"], note = ""})");
  ASSERT_TRUE(two);
  // Two readings for name times two for the first argument; `"c"` and the empty note have one
  // each.
  EXPECT_EQ(two->count, 4u);
}

TEST(TextRead, Rejections) {
  // Every field must appear once, in the declared order and under its exact name. `==` and `=>`
  // are symbols of their own and must not pass as `=` with something after it. `\1114112` is
  // 0x110000, one past the last code point.
  const char* cases[] = {
      R"(Entry {args = [], name = "", note = ""})",
      R"(Entry {name = "", args = []})",
      R"(Entry {name = "", name = "", args = [], note = ""})",
      R"(Entry {Name = "", args = [], note = ""})",
      R"(Entry {name == "", args = [], note = ""})",
      R"(Entry {name => "", args = [], note = ""})",
      R"(Entry {name = "", args = [], note = "",})",
      R"(EntryX {name = "", args = [], note = ""})",
      R"(entry {name = "", args = [], note = ""})",
      R"(M.Entry {name = "", args = [], note = ""})",
      R"(Entry {name = "", args = [,"x"], note = ""})",
      R"(Entry {name = "", args = ["x",], note = ""})",
      R"(Entry {name = 5, args = [], note = ""})",
      R"(Entry {name = x, args = [], note = ""})",
      R"(Entry {name = "\q", args = [], note = ""})",
      R"(Entry {name = "\1114112", args = [], note = ""})",
      R"(Entry {name = "", args = [], note = "")",
      R"(Entry "" [] "")",
      R"((Entry {name = "", args = [], note = ""})",
  };
  for (const char* c : cases) EXPECT_FALSE(readsPrec<Entry>(0, c)) << c;
}

TEST(TextRead, NumbersFlagsAndOthers) {
  EXPECT_EQ(readWhole<std::int64_t>("-5"), -5);
  EXPECT_EQ(readWhole<std::int64_t>("(-5)"), -5);
  // The minus is a token of its own, so a blank may follow it, but a second minus may not.
  EXPECT_EQ(readWhole<std::int64_t>("- 5"), -5);
  EXPECT_EQ(readWhole<std::int64_t>("0x10"), 16);
  // The magnitude 9223372036854775808 fits only with the minus sign, so the range can be judged
  // only with the sign known; the next line refuses the same digits without it.
  EXPECT_EQ(readWhole<std::int64_t>("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_FALSE(readWhole<std::int64_t>("9223372036854775808"));
  EXPECT_FALSE(readWhole<std::int64_t>("--5"));
  EXPECT_FALSE(readWhole<std::int64_t>("1.5"));
  // A form with an exponent is refused for an integer, even though this one has the whole value
  // 1000.
  EXPECT_FALSE(readWhole<std::int64_t>("1e3"));
  EXPECT_FALSE(readWhole<bool>("true"));
  EXPECT_EQ(readWhole<bool>("(False)"), false);
  EXPECT_FALSE(readWhole<Hue>("Purple"));
  EXPECT_FALSE(readWhole<Hue>("Redd"));
  EXPECT_EQ(readWhole<std::vector<Hue>>("[Red, (Blue)]"), (std::vector<Hue>{Hue::Red, Hue::Blue}));
  EXPECT_FALSE(readWhole<Unit>(""));
  EXPECT_TRUE(readWhole<Unit>("( ( ) )"));
  // The outermost parentheses are extra, the second pair belongs to the pair itself, and the
  // innermost one encloses the 1.
  EXPECT_EQ((readWhole<std::pair<std::int64_t, std::int64_t>>("(((1),2))")), (std::pair<std::int64_t, std::int64_t>{1, 2}));
  EXPECT_EQ((readWhole<std::pair<std::pair<std::int64_t, std::int64_t>, std::int64_t>>("(((1,2),3))")),
            (std::pair<std::pair<std::int64_t, std::int64_t>, std::int64_t>{{1, 2}, 3}));
  EXPECT_TRUE((readWhole<Either<Arg, Unit>>("Left (Arg (-2))")));
  // An argument that has arguments itself must be wrapped, as on the line above.
  EXPECT_FALSE((readWhole<Either<Arg, Unit>>("Left Arg 2")));
  EXPECT_TRUE(readWhole<Pairish>("Pairish (Arg 1) ['x']"));
}

// Wherever the parentheses of a run stand (around the pair, around its first component, or
// both), the pair finds its own and reads the same value with the same number of readings.
TEST(TextRead, APairFindsItsOwnParenthesisInARun) {
  using P = std::pair<std::string, std::int64_t>;
  const struct {
    std::string text;
    std::optional<P> value;
    std::uint64_t count;
  } cases[] = {
      {"(\"a\",1)", P{"a", 1}, 1},
      {"((\"a\"),1)", P{"a", 1}, 1},
      {"(((\"a\")),1)", P{"a", 1}, 1},
      {"(((\"a\",1)))", P{"a", 1}, 1},
      {"((((\"a\")),1))", P{"a", 1}, 1},
      // A character list inside n pairs of parentheses reads n + 1 ways.
      {"((['a']),1)", P{"a", 1}, 2},
      {"(((['a']),1))", P{"a", 1}, 2},
      {"(['a'],1)", P{"a", 1}, 1},
      // More ")" after the component than "(" before it, or none of the pair's own.
      {"((\"a\")),1)", std::nullopt, 0},
      {"(\"a\"),1)", std::nullopt, 0},
      {"((\"a\",1)", std::nullopt, 0},
      {"(\"a\" 1)", std::nullopt, 0},
      // Deep runs of either kind.
      {std::string(5000, '(') + "\"a\"" + std::string(4999, ')') + ",1)", P{"a", 1}, 1},
      {std::string(5000, '(') + "\"a\",1" + std::string(5000, ')'), P{"a", 1}, 1},
      {std::string(5000, '('), std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const auto r = readsPrec<P>(0, c.text);
    // readsPrec may succeed and leave text over, so only a reading that uses up the row counts as
    // its value. The messages are cut at 60 bytes because the deep rows exceed 10000.
    const bool whole = r && r->rest.empty();
    EXPECT_EQ(whole ? std::optional<P>(r->value) : std::nullopt, c.value) << c.text.substr(0, 60);
    if (whole) {
      EXPECT_EQ(r->count, c.count) << c.text.substr(0, 60);
    }
  }
  // In a list, as the fuzzer found it: many elements, each opened by a long run.
  std::string list = "[";
  // Of the 200 opening parentheses, 199 close right after `"x"` and the outermost is the pair's
  // own. Which one that is shows only after the first component has been read.
  for (int i = 0; i < 200; ++i) list += (i ? "," : "") + std::string(200, '(') + "\"x\"" + std::string(199, ')') + ",2)";
  list += "]";
  const auto read = readWhole<std::vector<P>>(list);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 200u);
}

TEST(TextRead, EscapeModeBelongsToTheType) {
  // Both escapes give 65, the letter A: hexadecimal 41 is 4 * 16 + 1, and octal 101 is 64 + 1.
  // Entry declares no such mode and refuses `\X41`, while a list of Capital still reads it by its
  // element's mode.
  EXPECT_EQ(readWhole<Capital>(R"(Capital {s = "\X41\O101"})").value_or(Capital{}).s, "AA");
  EXPECT_FALSE(readWhole<Entry>(R"(Entry {name = "\X41", args = [], note = ""})"));
  EXPECT_TRUE(readWhole<std::vector<Capital>>(R"([Capital {s = "\X41"}])"));
}

TEST(TextRead, DeepParenthesesAreCountedNotRecursed) {
  // A reader that called itself once for each parenthesis would need a million nested calls here,
  // more than a usual stack holds.
  const std::size_t depth = 1000000;
  const std::string entry = std::string(depth, '(') + show(sampleEntry()) + std::string(depth, ')');
  // At 12 a bare Entry is refused, so the parentheses are required here and not merely tolerated.
  const auto r = readsPrec<Entry>(12, entry);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->value == sampleEntry());
  const std::string text = std::string(depth, '(') + "['a']" + std::string(depth, ')');
  const auto t = readsPrec<std::string>(0, text);
  ASSERT_TRUE(t);
  // One reading for the bare list and one more for each pair around it: 1000001.
  EXPECT_EQ(t->count, depth + 1);
  // A run that ends without a value must fail in the ordinary way, at full depth too.
  EXPECT_FALSE(readsPrec<Entry>(0, std::string(depth, '(')));
}

}  // namespace
}  // namespace corvane::textform
