// The shape engine: which argument lists a row accepts and what its binding receives.
#include <gtest/gtest.h>

#include "frobbits/router/rows.hpp"

namespace frobbits::router {
namespace {

// Rows pair a shape and an argument list with the expected verdict and the words passed on. The 33
// equal words against exactly(1) matter because 33 modulo 32 is 1, so a count used as a wrapped
// bit position would accept them. With fixedAndText(3), the first two words stay apart and the
// rest become one, joined by single blanks; an empty word therefore leaves two blanks in a row.
TEST(ApplyShape, FitsOrRefusesEachList) {
  const struct {
    const char* name;
    Shape shape;
    Args rest;
    // Usage and Unknown are different refusals: aloneOnly given a word yields Unknown, while
    // aloneOrRefused given the same word yields Usage.
    Fit fit;
    Args passed;
  } cases[] = {
      {"ignored drops everything", ignored(), {"a", "b"}, Fit::Run, {}},
      {"exactly 2 of 2", exactly(2), {"a", "b"}, Fit::Run, {"a", "b"}},
      {"exactly 2 of 1", exactly(2), {"a"}, Fit::Usage, {}},
      {"exactly 2 of 3", exactly(2), {"a", "b", "c"}, Fit::Usage, {}},
      {"zero or one, none", zeroOrOne(), {}, Fit::Run, {}},
      {"zero or one, an empty word is present", zeroOrOne(), {""}, Fit::Run, {""}},
      {"zero or one, two", zeroOrOne(), {"a", "b"}, Fit::Usage, {}},
      {"one or four, four", oneOf(1, 4), {"j", "c", "r", "n"}, Fit::Run, {"j", "c", "r", "n"}},
      {"one or four, three", oneOf(1, 4), {"j", "c", "r"}, Fit::Usage, {}},
      {"many arguments never wrap the count bits", exactly(1), Args(33, "x"), Fit::Usage, {}},
      {"fixed and text joins the tail", fixedAndText(3), {"s1", "ann", "please", "fix", "it"}, Fit::Run,
       {"s1", "ann", "please fix it"}},
      {"fixed and text keeps the blank of an empty word", fixedAndText(1), {"x", "", "y"}, Fit::Run, {"x  y"}},
      {"fixed and text with exactly n", fixedAndText(4), {"a", "b", "c", " d "}, Fit::Run, {"a", "b", "c", " d "}},
      {"fixed and text with too few", fixedAndText(3), {"a", "b"}, Fit::Usage, {}},
      {"whole list, empty", wholeList(), {}, Fit::Run, {}},
      {"at least two passes two", atLeast(2), {"op", "job", "extra"}, Fit::Run, {"op", "job"}},
      {"at least two with one", atLeast(2), {"op"}, Fit::Usage, {}},
      {"option and rest keeps every word", optionAndRest(), {"submit-job", "a b", ""}, Fit::Run,
       {"submit-job", "a b", ""}},
      {"option and rest needs an option", optionAndRest(), {}, Fit::Usage, {}},
      {"alone only with a word", aloneOnly(), {"x"}, Fit::Unknown, {}},
      {"alone only alone", aloneOnly(), {}, Fit::Run, {}},
      {"alone or refused with a word", aloneOrRefused(), {"x"}, Fit::Usage, {}},
  };
  for (const auto& c : cases) {
    const Fitted f = applyShape(c.shape, c.rest);
    EXPECT_EQ(f.fit, c.fit) << c.name;
    // The passed words are compared only for a list that fits. In the refused rows the empty
    // passed list is a filler and checks nothing.
    if (c.fit == Fit::Run) {
      EXPECT_EQ(f.args, c.passed) << c.name;
    }
  }
}

}  // namespace
}  // namespace frobbits::router
