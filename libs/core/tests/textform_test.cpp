/*
 * Pins down the text that show and showAt produce for strings, numbers, lists, pairs, records,
 * positional types, enums and sum types, in the form Haskell's show uses. The CORVANE_ macros
 * declare a type's name and fields, and the printed form follows from that declaration. showAt
 * also takes the precedence of the surroundings, which decides whether a value is put in
 * parentheses. The same declarations supply equality, which the last test checks.
 */
#include "corvane/core/textform.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::textform {
namespace {

struct Pt {
  std::int64_t x = 0;
  std::string label;
  bool operator==(const Pt&) const = default;
};
CORVANE_RECORD(Pt, x, label)

struct Box {
  Pt inner;
  std::vector<Pt> many;
  Either<std::string, Pt> either;
  std::optional<std::int64_t> maybe;
};
CORVANE_RECORD(Box, inner, many, either, maybe)

struct One {
  std::int64_t n = 0;
};
// The positional form prints values without field names, as in `One (-2)`, where a record would
// print `One {n = -2}`.
CORVANE_POSITIONAL(One, n)
struct None {};
CORVANE_POSITIONAL(None)
struct Two {
  One a;
  std::string b;
};
CORVANE_POSITIONAL(Two, a, b)

CORVANE_ENUM(Colour, Red, Green)

TEST(TextForm, TextEscapes) {
  // `\&` is an empty escape that ends the one before it. Without it, é followed by 1 would read as
  // the single number `\2331`, and 0x0E followed by H as `\SOH`, which is 0x01. The letter a after
  // `\233` needs no such break. The lone byte 0x80 is invalid UTF-8 and is shown as U+FFFD, which
  // is 65533.
  const struct {
    std::string in;
    std::string shown;
  } cases[] = {
      {"", R"("")"},
      {"\t", R"("\t")"},
      {"\xC3\xA9" "1", R"("\233\&1")"},
      {"\xC3\xA9" "a", R"("\233a")"},
      {"\xC3\xA9", R"("\233")"},
      {"\x0EH", R"("\SO\&H")"},
      {"\x0E" "a", R"("\SOa")"},
      {"\x01H", R"("\SOHH")"},
      {std::string("\0" "1", 2), R"("\NUL1")"},
      {"\x7F", R"("\DEL")"},
      {"\xF0\x9F\x98\x80", R"("\128512")"},
      {"'", R"("'")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\a\b\n\v\f\r", R"("\a\b\n\v\f\r")"},
      {"\x1F\x10", R"("\US\DLE")"},
      {"\x80", R"("\65533")"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(c.in), c.shown) << c.shown;
}

TEST(TextForm, IntegersAndDoubles) {
  EXPECT_EQ(show(std::int64_t{-5}), "-5");
  EXPECT_EQ(showAt(6, std::int64_t{-5}), "-5");
  // The minus sign has precedence 6, so a negative number is bare up to 6 and wrapped from 7; 5
  // stays bare even at 11.
  EXPECT_EQ(showAt(7, std::int64_t{-5}), "(-5)");
  EXPECT_EQ(showAt(11, std::int64_t{5}), "5");
  // Elements of a list and parts of a pair stand at precedence 0, so a negative one is bare.
  EXPECT_EQ(show(std::vector<std::int64_t>{-5, 3}), "[-5,3]");
  EXPECT_EQ(show(std::pair<std::string, std::int64_t>{"a", -5}), R"(("a",-5))");
  EXPECT_EQ(showAt(11, std::pair<std::int64_t, std::int64_t>{-5, -6}), "(-5,-6)");
  EXPECT_EQ(show(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  // From 0.1 up to but not including 10000000 a double is written plainly. Outside that range it
  // gets one digit before the point and an exponent: 0.05 becomes `5.0e-2` and 1e7 becomes
  // `1.0e7`. Zero is plain.
  const struct {
    double v;
    const char* shown;
  } doubles[] = {{0.05, "5.0e-2"}, {0.1, "0.1"}, {1.0, "1.0"}, {1234567.0, "1234567.0"}, {1e7, "1.0e7"},
                 {0.0, "0.0"},     {2.5, "2.5"}, {123.456, "123.456"}, {1.5e-10, "1.5e-10"}, {-0.5, "-0.5"}};
  for (const auto& d : doubles) EXPECT_EQ(show(d.v), d.shown);
  EXPECT_EQ(showAt(11, -0.5), "(-0.5)");
}

TEST(TextForm, RecordsPrecedenceAndNesting) {
  const Pt p{-5, "a"};
  EXPECT_EQ(show(p), R"(Pt {x = -5, label = "a"})");
  EXPECT_EQ(showAt(10, p), R"(Pt {x = -5, label = "a"})");
  // A record is bare up to 10 and wrapped at 11, the precedence of a constructor's argument. Its
  // own fields stand at 0, so `x = -5` needs no parentheses.
  EXPECT_EQ(showAt(11, p), R"((Pt {x = -5, label = "a"}))");
  // The same Pt is bare as a field and as a list element but wrapped after `Right`, where it is an
  // argument.
  Box b{p, {p, Pt{1, ""}}, Either<std::string, Pt>::right(p), std::nullopt};
  EXPECT_EQ(show(b), R"(Box {inner = Pt {x = -5, label = "a"}, many = [Pt {x = -5, label = "a"},Pt {x = 1, label = ""}], )"
                     R"(either = Right (Pt {x = -5, label = "a"}), maybe = Nothing})");
  b.either = Either<std::string, Pt>::left("err");
  b.maybe = -3;
  EXPECT_EQ(show(b).substr(show(b).find("either")), R"(either = Left "err", maybe = Just (-3)})");
  EXPECT_EQ(showAt(11, Either<std::string, Pt>::left("e")), R"((Left "e"))");
}

TEST(TextForm, TriplesLikePairs) {
  using Triple = std::tuple<std::string, std::string, std::string>;
  EXPECT_EQ(show(std::vector<Triple>{{"a", "b", "c\n"}, {"", "", ""}}), R"([("a","b","c\n"),("","","")])");
  EXPECT_EQ(showAt(11, std::tuple<std::int64_t, bool, std::int64_t>{-1, true, 2}), "(-1,True,2)");
}

TEST(TextForm, PositionalEnumsListsPairs) {
  EXPECT_EQ(show(One{-2}), "One (-2)");
  EXPECT_EQ(show(Either<One, Unit>::left(One{-2})), "Left (One (-2))");
  EXPECT_EQ(show(Either<One, Unit>::right(Unit{})), "Right ()");
  EXPECT_EQ(showAt(11, None{}), "None");
  EXPECT_EQ(show(Two{One{3}, "x"}), R"(Two (One 3) "x")");
  EXPECT_EQ(showAt(11, Colour::Green), "Green");
  EXPECT_EQ(show(std::vector<std::pair<std::string, std::int64_t>>{{"a", 7}, {"b", -1}}), R"([("a",7),("b",-1)])");
  EXPECT_EQ(show(std::vector<std::string>{}), "[]");
  EXPECT_EQ(show(std::vector<Colour>{Colour::Red, Colour::Green}), "[Red,Green]");
  // A variant prints just the alternative it holds, while an Either adds `Left` or `Right`.
  EXPECT_EQ(show(std::variant<One, None>{None{}}), "None");
  EXPECT_EQ(show(true), "True");
}

// Equality comes from the declaration when the type defines none of its own.
struct Derived {
  std::int64_t n = 0;
  std::vector<std::string> words;
  Either<std::string, One> either = Either<std::string, One>::left("");
};
CORVANE_RECORD(Derived, n, words, either)

TEST(TextForm, EqualityFromTheDeclaration) {
  const Derived a{1, {"x", "y"}, Either<std::string, One>::right(One{2})};
  const struct {
    Derived b;
    bool equal;
  } cases[] = {
      {a, true},
      {{2, {"x", "y"}, Either<std::string, One>::right(One{2})}, false},
      {{1, {"y", "x"}, Either<std::string, One>::right(One{2})}, false},
      {{1, {"x"}, Either<std::string, One>::right(One{2})}, false},
      {{1, {"x", "y"}, Either<std::string, One>::right(One{3})}, false},
      {{1, {"x", "y"}, Either<std::string, One>::left("")}, false},
  };
  // Each row after the first differs from a in one respect: the number, the order of the words,
  // their count, the value inside Right, or the side.
  for (const auto& c : cases) {
    EXPECT_EQ(a == c.b, c.equal) << show(c.b);
    EXPECT_EQ(a != c.b, !c.equal) << show(c.b);
  }
  // std::vector compares through the element's operator==, so the declared equality must be found
  // from inside the standard library too.
  EXPECT_TRUE((std::vector<Derived>{a} == std::vector<Derived>{a}));
  EXPECT_TRUE(None{} == None{});
}

}  // namespace
}  // namespace corvane::textform
