/*
 * Checks how creator functions are handed to a body as a value, caps, and looked up there by the
 * type they create. reifyMany and reifyCreate supply caps, create finds a creator and calls it,
 * and from obtains the inputs of a named function this way and applies it. Creators therefore run
 * when the body asks for a value, not when caps is put together, which the call counters verify. A
 * missing creator or a signature that does not fit must be refused at compile time.
 */
#include "corvane/foundation/reify.hpp"

#include "corvane/foundation/hetero.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace corvane::foundation::reify {

using RingDemo = NamedFunction<"ring-demo", TypeList<std::int64_t, bool>, std::string>;

// Like the two concepts below, this turns a refused call into false, so that a static_assert can
// test it.
template <class A, class Caps>
concept CanCreate = requires(const Caps& caps) { create<A>(caps); };
template <FixedName Name, class Inputs, class Output>
concept CanName = requires { namedFunction<Name, Inputs, Output>(); };
template <class Caps, class NF>
concept CanApply = requires(const Caps& caps, const NF& nf) { from(caps, nf); };

namespace {

TEST(Reify, RingDemoFunction) {
  const auto f = Function<"ring-demo">::function();
  // The function takes its inputs one at a time: f(0) gives a function that still waits for the
  // bool.
  EXPECT_EQ(f(0)(false), "0:False");
  EXPECT_EQ(f(std::numeric_limits<std::int64_t>::min())(true), "-9223372036854775808:True");
  EXPECT_EQ(f(-3)(false), "-3:False");
  EXPECT_EQ(f(7)(true), "7:True");
}

TEST(Reify, ReifyManyCreatesEachInputOnceInOrder) {
  std::vector<std::string> calls;
  // Both creators write to the same log, so the comparison at the end covers the number of calls
  // as well as their order.
  const auto seven = [&](Unit) {
    calls.push_back("int");
    return std::int64_t{7};
  };
  const auto yes = [&](Unit) {
    calls.push_back("bool");
    return true;
  };
  // The body has to be generic, because the type of caps depends on the creators in the list.
  const std::string text = reifyMany(HCons(seven, HCons(yes, HEmpty)), [](const auto& caps) {
    return from(caps, namedFunction<"ring-demo", TypeList<std::int64_t, bool>, std::string>());
  });
  EXPECT_EQ(text, "7:True");
  EXPECT_EQ(calls, (std::vector<std::string>{"int", "bool"}));
}

TEST(Reify, EachCreateCallsTheCreatorAgainAndUnusedCreatorsStayUncalled) {
  int ints = 0;
  int bools = 0;
  // The creator runs anew for each create, giving 1 + 2 = 3. C++ leaves the order of the two
  // operands open, but the sum does not depend on it.
  const auto total = reifyMany(HCons([&](Unit) { return std::int64_t(++ints); }, HCons([&](Unit) { return ++bools > 0; }, HEmpty)),
                               [](const auto& caps) { return create<std::int64_t>(caps) + create<std::int64_t>(caps); });
  EXPECT_EQ(total, 3);
  EXPECT_EQ(ints, 2);
  EXPECT_EQ(bools, 0);
}

TEST(Reify, EmptyListCallsTheBodyOnceWithTheEmptyValue) {
  int calls = 0;
  const int result = reifyMany(HEmpty, [&](const auto& caps) {
    static_assert(std::is_same_v<std::remove_cvref_t<decltype(caps)>, Unit>);
    // The first call returns 10 and a second would return 20, so the result also shows which call
    // it came from.
    return ++calls * 10;
  });
  EXPECT_EQ(result, 10);
  EXPECT_EQ(calls, 1);
}

TEST(Reify, CreatorsOfOneTypeFirstServesAndInnerShadows) {
  const auto one = [](Unit) { return std::int64_t{1}; };
  const auto two = [](Unit) { return std::int64_t{2}; };
  EXPECT_EQ(reifyMany(HCons(one, HCons(two, HEmpty)), [](const auto& caps) { return create<std::int64_t>(caps); }), 1);
  const auto nested = reifyCreate(one, [&](const auto& outer) {
    // Lookup starts at the front of the pair, so inner hides outer and the result is 2. With the
    // pair reversed it would be 1.
    return reifyCreate(two, [&](const auto& inner) { return create<std::int64_t>(std::pair(inner, outer)); });
  });
  EXPECT_EQ(nested, 2);
}

TEST(Reify, ReifyCreateDoesNotCallTheCreator) {
  int calls = 0;
  const int result = reifyCreate([&](Unit) { return ++calls; }, [](const auto&) { return 5; });
  EXPECT_EQ(result, 5);
  EXPECT_EQ(calls, 0);
}

TEST(Reify, FromUnitIgnoresTheUnitAndEvaluateExists) {
  const RingDemo nf = Has<Unit, RingDemo>::from(Unit{});
  EXPECT_EQ(nf.function(4)(true), "4:True");
  EXPECT_EQ(evaluate(3, [](int x) { return x * 2; }), 6);
  EXPECT_EQ(exists(std::string("same")), "same");
}

TEST(Reify, ItsListIsNotTheHeterogeneousList) {
  // Both namespaces define an HList with head and tail, but they are unrelated types and only the
  // one in hetero has a text form.
  static_assert(!std::is_same_v<HList<TypeList<int>>, hetero::HList<TypeList<int>>>);
  static_assert(!HasTextForm<HList<TypeList<int>>> && HasTextForm<hetero::HList<TypeList<int>>>);
  const auto list = HCons(std::int64_t{7}, HCons(true, HEmpty));
  EXPECT_EQ(list.head, 7);
  EXPECT_TRUE(list.tail.head);
  static_assert(std::is_same_v<decltype(list.tail.tail), HList<TypeList<>>>);
}

TEST(Reify, MismatchesAreRefusedWhenCompiling) {
  using Ints = std::pair<std::function<std::int64_t(Unit)>, Unit>;
  using Both = std::pair<std::function<std::int64_t(Unit)>, std::pair<std::function<bool(Unit)>, Unit>>;
  // Ints can create a std::int64_t, which C++ would convert to bool, yet asking for bool is
  // refused: lookup goes by exact type.
  static_assert(CanCreate<std::int64_t, Ints> && !CanCreate<bool, Ints> && !CanCreate<std::int64_t, Unit>);
  // A named function is available even from the empty value, since it needs no creator.
  static_assert(CanCreate<RingDemo, Unit>);
  static_assert(CanName<"ring-demo", TypeList<std::int64_t, bool>, std::string>);
  // The name alone is not enough: the order of the inputs and the output type have to match as
  // well.
  static_assert(!CanName<"ring-demo", TypeList<bool, std::int64_t>, std::string>);
  static_assert(!CanName<"ring-demo", TypeList<std::int64_t, bool>, bool>);
  static_assert(!CanName<"other", TypeList<std::int64_t>, std::string>);
  // Applying needs a creator for each input, and Ints lacks the one for bool.
  static_assert(CanApply<Both, RingDemo> && !CanApply<Ints, RingDemo>);
  static_assert(!CanApply<Both, NamedFunction<"ring-demo", TypeList<>, std::string>>);
}

}  // namespace
}  // namespace corvane::foundation::reify
