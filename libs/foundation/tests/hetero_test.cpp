/*
 * Checks lists, trees and labelled structures whose element types are part of their own type,
 * mostly through their text form. A list prints each element at precedence zero followed by " , ",
 * the last element included, and free nodes and cofree children print their child lists the same
 * way. Whether a member or a text form exists for a given type is settled at compile time, through
 * concepts and static_asserts. Opaque, Holder and Tagged exist to provoke the special cases.
 */
#include "corvane/foundation/hetero.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::foundation::hetero {

// A wrapper whose values have no text form.
template <class T>
struct Opaque {};

// This concept and the ones after it turn a missing member or a refused call into false, so a test
// can assert that something does not exist without breaking the build.
template <class T>
concept HasValue = requires(const T& t) { t.value; };
template <class T>
concept HasList = requires(const T& t) { t.list; };
template <class T>
concept HasChildren = requires(const T& t) { t.children; };
template <class T>
concept Branchable = requires(const T& t) { HBranches(t); };

namespace {

using textform::show;
using textform::showAt;

// A positional constructor with one field, shown at precedence 11.
struct Holder {
  HList<TypeList<std::int64_t, bool>> list;
};
CORVANE_POSITIONAL(Holder, list)

struct Tagged {
  std::int64_t n = 0;
};
CORVANE_POSITIONAL(Tagged, n)

// Renders at a precedence in front of a continuation, as the engine does.
template <class T>
std::string before(int prec, const T& value, const std::string& continuation) {
  // showsPrec appends to the string it is given, so it has to run before the continuation is
  // added.
  std::string out;
  showsPrec(out, prec, value);
  return out + continuation;
}

TEST(HList, RendersEachElementFollowedBySeparatorAtEveryPrecedence) {
  const auto list = HCons(7, HCons(true, HEmpty));
  // The values lie on both sides of 10 and 11, where a constructor with arguments gains
  // parentheses. A list must ignore that limit, and values outside the usual range too.
  for (int prec : {-1, 0, 6, 10, 11, 100}) {
    EXPECT_EQ(showAt(prec, list), "7 , True , ") << prec;
    EXPECT_EQ(before(prec, list, "rest"), "7 , True , rest") << prec;
    EXPECT_EQ(showAt(prec, HEmpty), "") << prec;
    EXPECT_EQ(before(prec, HEmpty, "rest"), "rest") << prec;
  }
  // "7 , " has 4 characters and "True , " has 7.
  EXPECT_EQ(show(list).size(), 11u);
}

TEST(HList, ElementsStandAtPrecedenceZero) {
  EXPECT_EQ(show(HCons(7, HEmpty)), "7 , ");
  EXPECT_EQ(show(HCons(std::int64_t{-5}, HEmpty)), "-5 , ");
  EXPECT_EQ(show(HCons(std::string("a\"b"), HEmpty)), "\"a\\\"b\" , ");
  // The element itself is shown at precedence zero, but Tagged shows its field at 11, so -3 gets
  // parentheses where the plain -5 above does not.
  EXPECT_EQ(show(HCons(Tagged{-3}, HEmpty)), "Tagged (-3) , ");
  // A list inside a list: its own trailing separator meets the outer one.
  EXPECT_EQ(show(HCons(HCons(1, HEmpty), HCons(2, HEmpty))), "1 ,  , 2 , ");
  // A list as a field where fields are parenthesised still stands bare.
  EXPECT_EQ(show(Holder{HCons(std::int64_t{7}, HCons(true, HEmpty))}), "Holder 7 , True , ");
}

TEST(HList, SequencesUseListNotation) {
  using L = HList<TypeList<int, bool>>;
  // The separator that ends each inner list meets the comma or bracket of the vector, which gives
  // ", ,8" in the middle and ", ]" at the end.
  EXPECT_EQ(show(std::vector<L>{HCons(7, HCons(true, HEmpty)), HCons(8, HCons(false, HEmpty))}),
            "[7 , True , ,8 , False , ]");
  EXPECT_EQ(show(std::vector<HList<TypeList<>>>{}), "[]");
  // An empty list prints nothing, so a vector holding one looks just like an empty vector. With
  // two of them the comma appears.
  EXPECT_EQ(show(std::vector<HList<TypeList<>>>{HEmpty}), "[]");
  EXPECT_EQ(show(std::vector<HList<TypeList<>>>{HEmpty, HEmpty}), "[,]");
}

TEST(HList, TakingApartGivesFieldsBack) {
  const auto list = HCons(std::int64_t{7}, HCons(true, HEmpty));
  static_assert(std::is_same_v<decltype(list), const HList<TypeList<std::int64_t, bool>>>);
  static_assert(std::is_same_v<decltype(list.tail.tail), HList<TypeList<>>>);
  EXPECT_EQ(list.head, 7);
  EXPECT_TRUE(list.tail.head);
}

TEST(FList, RendersWrappedEntries) {
  // The entry types are written out because they cannot be deduced from braces such as {1, 2}.
  const auto list = FCons<std::int64_t>({1, 2}, FCons<bool>({true}, FEmpty<ListWrapper>));
  EXPECT_EQ(show(list), "[1,2] , [True] , ");
  EXPECT_EQ(showAt(11, list), "[1,2] , [True] , ");
  EXPECT_EQ(show(FEmpty<ListWrapper>), "");
  EXPECT_EQ(before(11, FEmpty<Opaque>, "x"), "x");
}

TEST(FList, TextFormExistsExactlyWhenEveryWrappedEntryHasOne) {
  static_assert(HasTextForm<FList<ListWrapper, TypeList<std::int64_t, bool>>>);
  // With no entries there is nothing to print, so the empty list has a text form even for a
  // wrapper whose values have none.
  static_assert(HasTextForm<FList<Opaque, TypeList<>>>);
  static_assert(!HasTextForm<FList<Opaque, TypeList<int>>>);
  static_assert(!HasTextForm<HList<TypeList<int, Opaque<int>>>>);
  static_assert(!HasTextForm<HList<TypeList<Opaque<int>, int>>>);
}

TEST(FListOf, OnlyTheListWrapperHasIt) {
  static_assert(FListOf<ListWrapper>);
  static_assert(!FListOf<Opaque>);
  static_assert(!FListOf<HTree>);
}

TEST(HTree, MirrorsItsShape) {
  using Shape = index::Branches<TypeList<index::Leaf<int>, index::Branches<TypeList<>>, index::Leaf<std::string>>>;
  // Written from the outside in, with each entry's shape stated explicitly. The tail has to match
  // the remaining shapes, down to the empty list.
  const HTree<Shape> tree = HBranches(FCons<index::Leaf<int>>(
      HLeaf(1), FCons<index::Branches<TypeList<>>>(HBranches(FEmpty<HTree>),
                                                    FCons<index::Leaf<std::string>>(HLeaf(std::string("x")), FEmpty<HTree>))));
  EXPECT_EQ(tree.list.head.value, 1);
  EXPECT_EQ(tree.list.tail.tail.head.value, "x");
  // Each alternative exists only for its own shape.
  static_assert(HasValue<HTree<index::Leaf<int>>> && !HasValue<HTree<index::Branches<TypeList<>>>>);
  static_assert(HasList<HTree<index::Branches<TypeList<>>>> && !HasList<HTree<index::Leaf<int>>>);
  static_assert(!Defined<HTree<int>>);
  static_assert(Branchable<FList<HTree, TypeList<>>> && !Branchable<HTree<index::Leaf<int>>>);
  // The plain shape type builds either way.
  const Tree<int> plain = Branches<int>{{Tree<int>(Leaf<int>{1}), Tree<int>(Branches<int>{})}};
  // In the plain Tree the shape is not part of the type, so a leaf and a branch can share one
  // vector.
  EXPECT_EQ(std::get<Branches<int>>(plain.alternative).list.size(), 2u);
}

TEST(HFree, LeavesAndNodesRenderTheirContentOnly) {
  EXPECT_EQ(show(HPure(7)), "7");
  EXPECT_EQ(show(std::vector{HPure(1), HPure(2)}), "[1,2]");
  EXPECT_EQ(show(HPure(std::string("ab"))), "\"ab\"");
  // The leaf ignores the requested precedence and shows its content at zero, so -5 stands bare
  // even at 11.
  EXPECT_EQ(showAt(11, HPure(std::int64_t{-5})), "-5");
  EXPECT_EQ(show(std::vector{HPure(std::string())}), "[\"\"]");
  EXPECT_EQ(show(std::vector{HPure(HEmpty)}), "[]");

  const auto children = FCons<index::Pure<int>>(HPure(1), FCons<index::Pure<bool>>(HPure(true), FEmpty<HFree>));
  const auto node = HFree(Unit{}, children);
  // Same children but another first argument. The text stays the same because a node prints its
  // children only.
  const auto other = HFree(std::string("never read"), children);
  EXPECT_EQ(show(node), "1 , True , ");
  EXPECT_EQ(showAt(11, other), show(node));
  static_assert(!Defined<HFree<int>>);
  static_assert(!HasChildren<HFree<index::Pure<int>>> && HasChildren<decltype(node)>);
}

TEST(HCofree, LabelBarChildren) {
  const auto empty = HCofree(5, FEmpty<HCofree>);
  EXPECT_EQ(show(empty), "5|");
  EXPECT_EQ(showAt(11, HCofree(std::int64_t{-1}, FEmpty<HCofree>)), "-1|");
  const auto children = FCons<index::Cofree<int, TypeList<>>>(HCofree(7, FEmpty<HCofree>), FEmpty<HCofree>);
  EXPECT_EQ(show(HCofree(5, children)), "5|" + show(children));
  // The label 5 and its bar come first. The child prints as 7 and a bar with no children of its
  // own, and then comes the separator of the child list.
  EXPECT_EQ(show(HCofree(5, children)), "5|7| , ");
  // The bar inside the label is not escaped; the quotes around the string set it apart from the
  // bar that follows.
  EXPECT_EQ(show(HCofree(std::string("a|b"), FEmpty<HCofree>)), "\"a|b\"|");
  static_assert(!HasTextForm<HCofree<index::Cofree<Opaque<int>, TypeList<>>>>);
}

}  // namespace
}  // namespace corvane::foundation::hetero
