/*
 * Checks that typed chains compose as in mathematics: the last element receives the argument and
 * the first one gives the result. A chain is built from LastFunction outward with ConsFunctions,
 * wrapped by Functions_ and turned into a callable by eval. Chains whose neighbouring types do not
 * meet must fail to compile, which the two concepts below make testable.
 */
#include "corvane/foundation/functions.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::foundation::functions {

// True when head may stand in front of rest. Inside a requires expression a refused chain becomes
// false, where a plain call would stop the build.
template <class F, class Rest>
concept Chains = requires(const F& head, const Rest& rest) { ConsFunctions(head, rest); };
template <class F>
concept Evaluable = requires(const F& element) { eval(element); };

namespace {

TEST(Functions, EgFunctionIsEvenness) {
  const auto f = eval(egFunction());
  // In C++ -3 % 2 is -1, so a parity test that compared the remainder with 1 would call -3 even.
  // The odd negative row guards against that.
  const struct {
    std::int64_t n;
    bool even;
  } cases[] = {{0, true}, {4, true}, {-4, true}, {-3, false}, {std::numeric_limits<std::int64_t>::min(), true},
               {std::numeric_limits<std::int64_t>::max(), false}};
  for (const auto& c : cases) EXPECT_EQ(f(c.n), c.even) << c.n;
}

TEST(Functions, EgFunctionsIsEvennessOnUnboundedIntegers) {
  const auto f = eval(Functions_(egFunctions()));
  // 2 to the power of 64 does not fit a 64-bit integer, so the chain has to accept mpz_class
  // itself as its argument.
  const mpz_class two64 = mpz_class(1) << 64;
  const struct {
    mpz_class n;
    bool even;
  } cases[] = {{0, true}, {7, false}, {-2, true}, {two64, true}, {two64 + 1, false}, {-two64 - 1, false}};
  for (const auto& c : cases) EXPECT_EQ(f(c.n), c.even) << c.n.get_str();
}

TEST(Functions, EgNestedFunctionsIsEvenness) {
  const auto f = eval(Functions_(egNestedFunctions()));
  EXPECT_TRUE(f(10));
  EXPECT_FALSE(f(-1));
}

TEST(Functions, TheLastElementRunsFirst) {
  const auto plusOne = Function_<int, int>([](int x) { return x + 1; });
  const auto twice = Function_<int, int>([](int x) { return 2 * x; });
  // The argument 3 passes through twice first and then plusOne: 2 * 3 + 1 = 7. With the elements
  // exchanged it is 2 * (3 + 1) = 8.
  EXPECT_EQ(eval(Functions_(ConsFunctions(plusOne, LastFunction(twice))))(3), 7);
  EXPECT_EQ(eval(Functions_(ConsFunctions(twice, LastFunction(plusOne))))(3), 8);
}

TEST(Functions, EvalAppliesNothingUntilCalled) {
  int calls = 0;
  const auto counted = Function_<int, int>([&](int x) {
    ++calls;
    return x;
  });
  const auto composite = eval(Functions_(ConsFunctions(counted, LastFunction(counted))));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(composite(5), 5);
  EXPECT_EQ(calls, 2);
}

TEST(Functions, NestedChainsAgreeWithFlatOnes) {
  const auto notF = Function_<bool, bool>([](bool b) { return !b; });
  const auto evenF = Function_<std::int64_t, bool>([](std::int64_t n) { return even(n); });
  // A wrapped chain can itself be an element. The inner one negates twice and so leaves the result
  // of evenF as it was.
  const auto nested = eval(Functions_(ConsFunctions(Functions_(ConsFunctions(notF, LastFunction(notF))), LastFunction(evenF))));
  const auto flat = eval(Functions_(ConsFunctions(notF, ConsFunctions(notF, LastFunction(evenF)))));
  const auto single = eval(Functions_(LastFunction(evenF)));
  for (std::int64_t n = -50; n <= 50; ++n) {
    EXPECT_EQ(nested(n), flat(n)) << n;
    EXPECT_EQ(single(n), eval(evenF)(n)) << n;
  }
}

TEST(Functions, MisalignedChainsAreRefusedWhenCompiling) {
  using Even = Function<TypePair<std::int64_t, bool>>;
  using Not = Function<TypePair<bool, bool>>;
  static_assert(Chains<Not, Functions<TypeList<Even>>>);
  // Even yields a bool and the next Even wants a std::int64_t. C++ would convert one to the other,
  // but a chain requires the types to match exactly.
  static_assert(!Chains<Even, Functions<TypeList<Even>>>);
  static_assert(!Defined<Functions<TypeList<Even, Even>>>);
  static_assert(!Defined<Functions<TypeList<int>>>);
  static_assert(!Defined<Function<int>>);
  static_assert(!Defined<Functions<TypeList<>>>);
  // A bare chain cannot be evaluated; it has to go through Functions_ first.
  static_assert(Evaluable<Even> && !Evaluable<Functions<TypeList<Even>>>);
  static_assert(std::is_same_v<decltype(eval(Functions_(egFunctions()))), std::function<bool(mpz_class)>>);
}

TEST(Functions, NonemptyIsAFlatSequence) {
  const auto one = Last(3);
  EXPECT_EQ(one.items(), std::vector<int>{3});
  const auto three = NonemptyCons(1, NonemptyCons(2, one));
  EXPECT_EQ(three.items(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(three.first(), 1);
}

}  // namespace
}  // namespace corvane::foundation::functions
