/*
 * Builds sums, products, pairs and free structures, takes them apart again and compares what comes
 * out with what went in. Some checks run, others are static_asserts that stop the build, because
 * the alternative a sum holds is part of its type. The wrapped cases use ListWrapper, so their
 * payload is a vector and may hold more than one value.
 */
#include "corvane/foundation/datatype.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace corvane::foundation::datatype {

using Result = SumT<"Result", TypeList<Alternative<"Artifact", std::string>, Alternative<"Failure", std::string>>>;
using Box = SumT<"Box", TypeList<Alternative<"Box", std::string>>>;
using Point = DatatypeLayerT<SumT<"Point", TypeList<Alternative<"Point", TypeList<std::int64_t, bool>>>>>;

// A name that the description lacks has to be a substitution failure, not a hard error. Only then
// does the concept become false, so that a static_assert can test it.
template <class S, FixedName Name>
concept Sums = requires { typename Sum<S, Name>; };

namespace {

using textform::show;

TEST(Datatype, SumsGiveTheirPayloadBackUnchanged) {
  EXPECT_EQ(fromSum(toSum<Result, "Artifact">("typed")), "typed");
  EXPECT_EQ(fromSum(toSum<Result, "Failure">("")), "");
  EXPECT_EQ(fromSum(toUnit<Box>("typed")), "typed");
  EXPECT_EQ((fromFSum(toFSum<hetero::ListWrapper, Result, "Failure">({"typed"}))), std::vector<std::string>{"typed"});
  EXPECT_EQ((fromFSum(toFUnit<hetero::ListWrapper, Box>({"typed", "x"}))), (std::vector<std::string>{"typed", "x"}));
  // The product holds one wrapped entry per field, in the order of Point's type list. 7 and true
  // each sit in a vector of one, hence [7] and [True] in the text.
  const auto product = toProductT<hetero::ListWrapper, Point>(
      hetero::FCons<std::int64_t>({7}, hetero::FCons<bool>({true}, hetero::FEmpty<hetero::ListWrapper>)));
  EXPECT_EQ(show(fromFSum(product)), "[7] , [True] , ");
  // The alternative is part of the type; a name the description lacks has no sum.
  static_assert(!std::is_same_v<decltype(toSum<Result, "Artifact">("")), decltype(toSum<Result, "Failure">(""))>);
  static_assert(Sums<Result, "Failure"> && !Sums<Result, "Missing">);
  static_assert(sizeof(Tag<"Artifact">) == 1 && std::is_empty_v<Tag<"Artifact">>);
}

TEST(Datatype, PairsBecomeListsInOrder) {
  EXPECT_EQ(show(toHPair(std::pair<std::int64_t, bool>{7, true})), "7 , True , ");
  // The list follows the positions in the pair and not the types, so here the bool becomes the
  // head.
  const auto swapped = toHPair(std::pair<bool, std::int64_t>{true, 7});
  EXPECT_TRUE(swapped.head);
  EXPECT_EQ(swapped.tail.head, 7);
  EXPECT_EQ(show(swapped), "True , 7 , ");
}

TEST(Datatype, ToFListWrapsEachElementOnceInOrder) {
  int calls = 0;
  // Generic because it receives an integer, a string and a bool in turn. The counter is captured
  // by reference, so calls made inside toFList are visible here.
  const auto wrap = [&](auto value) {
    ++calls;
    return hetero::ListWrapper<decltype(value)>{value};
  };
  const auto none = toFList<hetero::ListWrapper>(wrap, hetero::HEmpty);
  static_assert(std::is_same_v<decltype(none), const hetero::FList<hetero::ListWrapper, TypeList<>>>);
  EXPECT_EQ(calls, 0);
  const auto three = toFList<hetero::ListWrapper>(
      wrap, hetero::HCons(std::int64_t{1}, hetero::HCons(std::string("b"), hetero::HCons(false, hetero::HEmpty))));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(show(three), "[1] , [\"b\"] , [False] , ");
}

TEST(Datatype, ToPairIsANodeOfTwoLeaves) {
  const auto pair = toPair(std::pair<std::int64_t, bool>{7, true});
  static_assert(isHFreePrimeNode<std::remove_cvref_t<decltype(pair)>>);
  static_assert(!isHFreePrimeNode<PairField<std::int64_t>>);
  const auto& leaves = fromFSum(pair.layer.sum);
  static_assert(std::is_same_v<std::remove_cvref_t<decltype(leaves)>,
                               hetero::FList<PairFields::template apply, TypeList<std::int64_t, bool>>>);
  // A leaf wraps its field, so one more step through value is needed than in the list from
  // toHPair, whose head is the field itself.
  EXPECT_EQ(leaves.head.value, 7);
  EXPECT_TRUE(leaves.tail.head.value);
}

TEST(Datatype, FreeStructuresBuildAndTakeApart) {
  using F = Free<hetero::ListWrapper, int>;
  const F node = F::Layer{{F(F::Pure{1}), F(F::Pure{2})}};
  EXPECT_EQ(std::get<F::Layer>(node.alternative).layer.size(), 2u);
  using P = FreePrime<hetero::ListWrapper, int>;
  // The Pure of this type holds a wrapped payload: 3 and 4 form one vector in a single leaf, while
  // the Pure of Free above holds one int.
  const P leaf = P::Pure{{3, 4}};
  EXPECT_EQ(std::get<P::Pure>(leaf.alternative).value.size(), 2u);
  const auto pure = HPure(std::string("x"));
  EXPECT_EQ(pure.value, "x");
  const HFree<index::Layered<int>> layered{5};
  EXPECT_EQ(layered.field, 5);
}

}  // namespace
}  // namespace corvane::foundation::datatype
