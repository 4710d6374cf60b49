#pragma once
// Heterogeneous structures of the Foundation library: lists whose length and element types
// are fixed by a compile-time type list, lists of wrapped entries, and trees, free and cofree
// values whose shape is a compile-time index. Which alternative a value holds follows from
// its type, so the alternatives are partial specialisations and a value of the wrong shape
// cannot be built.
//
// Text forms: every part is written at precedence 0 and the surrounding precedence is
// ignored; a list writes each element followed by " , ", a free node its children alone, a
// cofree node its label, "|" and its children.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "corvane/foundation/typelevel.hpp"

namespace corvane::foundation::hetero {

using foundation::showsPrec;

// --- HList: one value per type of a compile-time list ---

struct HListOwner;

// HEmpty is the list over the empty type list; HCons holds a head and the tail over the
// remaining types. All empty lists are the one value HEmpty.
template <class L>
using HList = Cells<HListOwner, L>;

inline constexpr HList<TypeList<>> HEmpty{};

template <class H, class... Ts>
HList<TypeList<H, Ts...>> HCons(H head, HList<TypeList<Ts...>> tail) {
  return consCells(std::move(head), std::move(tail));
}

// --- FList: position i holds F applied to the i-th entry ---

template <template <class> class F, class L>
struct FList;

template <template <class> class F>
struct FList<F, TypeList<>> {};

template <template <class> class F, class E, class... Es>
struct FList<F, TypeList<E, Es...>> {
  F<E> head;
  FList<F, TypeList<Es...>> tail;
};

template <template <class> class F>
inline constexpr FList<F, TypeList<>> FEmpty{};

// The entry of the head is named where the wrapper cannot tell it from the head's type:
// FCons<bool>(std::vector<bool>{true}, FEmpty<ListWrapper>).
template <class E, template <class> class F, class... Es>
FList<F, TypeList<E, Es...>> FCons(std::type_identity_t<F<E>> head, FList<F, TypeList<Es...>> tail) {
  return {std::move(head), std::move(tail)};
}

// The ordinary list wrapper: a type T becomes a list of T values.
template <class T>
using ListWrapper = std::vector<T>;

// FListOf: the marker capability that only the ordinary list wrapper has.
template <template <class> class F>
struct IsFListOf : std::false_type {};
template <>
struct IsFListOf<ListWrapper> : std::true_type {};

template <template <class> class F>
concept FListOf = IsFListOf<F>::value;

// --- compile-time shapes: the plain types promoted to indices, leaves being types ---

namespace index {
template <class A>
struct Leaf {};
template <class Subtrees>
struct Branches {};
// A free node over a layer of indices. Its first field, which nothing reads, has the type
// First: by default an empty witness.
template <class Layer, class First = Unit>
struct Free {};
template <class A>
struct Pure {};
template <class Label, class Layer>
struct Cofree {};
}  // namespace index

// --- Tree and HTree ---

template <class A>
struct Tree;

template <class A>
struct Leaf {
  A value;
};

template <class A>
struct Branches {
  std::vector<Tree<A>> list;
};

template <class A>
struct Tree {
  std::variant<Leaf<A>, Branches<A>> alternative;
  Tree(Leaf<A> leaf) : alternative(std::move(leaf)) {}
  Tree(Branches<A> branches) : alternative(std::move(branches)) {}
};

template <class T>
struct HTree;

// HLeaf: exists only for the shape Leaf(A).
template <class A>
struct HTree<index::Leaf<A>> {
  A value;
};

// HBranches: exists only for the shape Branches(Ts), one HTree per subtree.
template <class... Ts>
struct HTree<index::Branches<TypeList<Ts...>>> {
  FList<HTree, TypeList<Ts...>> list;
};

template <class A>
HTree<index::Leaf<A>> HLeaf(A value) {
  return {std::move(value)};
}

template <class... Ts>
HTree<index::Branches<TypeList<Ts...>>> HBranches(FList<HTree, TypeList<Ts...>> list) {
  return {std::move(list)};
}

// --- Free and HFree ---

struct FreeOwner;

// Free(layer) or Pure(value).
template <template <class> class F, class A>
using Free = FreeOver<FreeOwner, F, A>;

template <class X>
struct HFree;

// The node, for X = Free(layer): an unread first field, then the children.
template <class... Xs, class First>
struct HFree<index::Free<TypeList<Xs...>, First>> {
  First first;
  FList<HFree, TypeList<Xs...>> children;
};

// The leaf HPure, for X = Pure(A).
template <class A>
struct HFree<index::Pure<A>> {
  A value;
};

template <class First, class... Xs>
HFree(First, FList<HFree, TypeList<Xs...>>) -> HFree<index::Free<TypeList<Xs...>, First>>;

template <class A>
HFree<index::Pure<A>> HPure(A value) {
  return {std::move(value)};
}

// --- Cofree and HCofree ---

template <template <class> class F, class A>
struct Cofree {
  A label;
  F<Cofree> children;
};

template <class X>
struct HCofree;

template <class A, class... Xs>
struct HCofree<index::Cofree<A, TypeList<Xs...>>> {
  A label;
  FList<HCofree, TypeList<Xs...>> children;
};

template <class A, class... Xs>
HCofree(A, FList<HCofree, TypeList<Xs...>>) -> HCofree<index::Cofree<A, TypeList<Xs...>>>;

// --- text forms ---

inline void showsPrec(std::string&, int, const Cells<HListOwner, TypeList<>>&) {}

template <class H, class... Ts>
  requires HasTextForm<H> && HasTextForm<HList<TypeList<Ts...>>>
void showsPrec(std::string& out, int, const HList<TypeList<H, Ts...>>& list) {
  showsPrec(out, 0, list.head);
  out += " , ";
  showsPrec(out, 0, list.tail);
}

template <template <class> class F>
void showsPrec(std::string&, int, const FList<F, TypeList<>>&) {}

template <template <class> class F, class E, class... Es>
  requires HasTextForm<F<E>> && HasTextForm<FList<F, TypeList<Es...>>>
void showsPrec(std::string& out, int, const FList<F, TypeList<E, Es...>>& list) {
  showsPrec(out, 0, list.head);
  out += " , ";
  showsPrec(out, 0, list.tail);
}

template <class A>
  requires HasTextForm<A>
void showsPrec(std::string& out, int, const HFree<index::Pure<A>>& leaf) {
  showsPrec(out, 0, leaf.value);
}

template <class... Xs, class First>
  requires HasTextForm<FList<HFree, TypeList<Xs...>>>
void showsPrec(std::string& out, int, const HFree<index::Free<TypeList<Xs...>, First>>& node) {
  showsPrec(out, 0, node.children);
}

template <class A, class... Xs>
  requires HasTextForm<A> && HasTextForm<FList<HCofree, TypeList<Xs...>>>
void showsPrec(std::string& out, int, const HCofree<index::Cofree<A, TypeList<Xs...>>>& node) {
  showsPrec(out, 0, node.label);
  out += '|';
  showsPrec(out, 0, node.children);
}

}  // namespace corvane::foundation::hetero
