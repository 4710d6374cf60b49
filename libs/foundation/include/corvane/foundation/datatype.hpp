#pragma once
// Generic datatypes, one layer at a time. A datatype is described at compile time as a named
// sum of named alternatives, each with a list of field entries (a sum of products); a layer
// holds one alternative's fields. The chosen alternative is part of a value's type, carried
// by an empty marker, so a value cannot hold another alternative than its type says and no
// operation here inspects anything at run time. Nothing here has a text form or an equality.
#include <utility>
#include <variant>

#include "corvane/foundation/hetero.hpp"
#include "corvane/foundation/typelevel.hpp"

namespace corvane::foundation::datatype {

// --- compile-time descriptions ---

// One alternative of a sum description: its name and its index.
template <FixedName Name, class Index>
struct Alternative {};

// SumT(name, alternatives): the alternatives are a TypeList of Alternative entries.
template <FixedName Name, class Alternatives>
struct SumT {};

// DatatypeLayerT(sum): a sum whose indices are the field-entry lists of the alternatives.
template <class Sum>
struct DatatypeLayerT {};

namespace detail {
template <FixedName Name, class Alternatives>
struct Find;
template <FixedName Name>
struct Find<Name, TypeList<>> {};
template <FixedName Name, FixedName First, class Index, class... Rest>
struct Find<Name, TypeList<Alternative<First, Index>, Rest...>> : Find<Name, TypeList<Rest...>> {};
template <FixedName Name, class Index, class... Rest>
struct Find<Name, TypeList<Alternative<Name, Index>, Rest...>> {
  using type = Index;
};

template <class S>
struct AlternativesOf;
template <FixedName SumName, class Alternatives>
struct AlternativesOf<SumT<SumName, Alternatives>> {
  using type = Alternatives;
};

template <class D>
struct SumOf;
template <class S>
struct SumOf<DatatypeLayerT<S>> {
  using type = S;
};

template <class S>
struct OnlyAlternative;
template <FixedName SumName, FixedName Name, class Index>
struct OnlyAlternative<SumT<SumName, TypeList<Alternative<Name, Index>>>> {
  static constexpr auto name = Name;
};
}  // namespace detail

// The index that the sum description S gives for the alternative Name; a name that S lacks
// has none, and any use of it is refused when compiling.
template <class S, FixedName Name>
using IndexOf = typename detail::Find<Name, typename detail::AlternativesOf<S>::type>::type;

template <class S, FixedName Name>
concept HasAlternative = requires { typename IndexOf<S, Name>; };

template <class D>
using SumOf = typename detail::SumOf<D>::type;

// --- sum values ---

template <class S, FixedName Name>
  requires HasAlternative<S, Name>
struct Sum {
  Tag<Name> marker;
  IndexOf<S, Name> payload;
};

template <template <class> class F, class S, FixedName Name>
  requires HasAlternative<S, Name>
struct FSum {
  Tag<Name> marker;
  F<IndexOf<S, Name>> payload;
};

// --- layers ---

// The fields of the chosen alternative as one heterogeneous list.
template <class D, FixedName Name>
struct DatatypeLayer {
  FSum<hetero::HList, SumOf<D>, Name> sum;
};

// The wrapper that turns a field-entry list into an FList with wrapper F.
template <template <class> class F>
struct FListWith {
  template <class Entries>
  using apply = hetero::FList<F, Entries>;
};

// The fields of the chosen alternative, each wrapped by F.
template <template <class> class F, class D, FixedName Name>
struct FDatatypeLayer {
  FSum<FListWith<F>::template apply, SumOf<D>, Name> sum;
};

// --- free structures over layers ---

struct FreeOwner;

// Free(layer) or Pure(value).
template <template <class> class F, class A>
using Free = FreeOver<FreeOwner, F, A>;

// Free': its node holds a layer of unprimed free values, its leaf a wrapped value.
template <template <class> class F, class A>
struct FreePrime {
  struct Layer {
    F<Free<F, A>> layer;
  };
  struct Pure {
    F<A> value;
  };
  std::variant<Layer, Pure> alternative;
  FreePrime(Layer layer) : alternative(std::move(layer)) {}
  FreePrime(Pure pure) : alternative(std::move(pure)) {}
};

namespace index {
// The index of a node: the alternative Name of the datatype description D.
template <class D, FixedName Name>
struct Node {};
// The index of an HFree node whose one field has the type Field.
template <class Field>
struct Layered {};
}  // namespace index

template <class X>
struct IsNodeIndex : std::false_type {};
template <class D, FixedName Name>
struct IsNodeIndex<index::Node<D, Name>> : std::true_type {};
template <class Field>
struct IsNodeIndex<index::Layered<Field>> : std::true_type {};

// HFree: the leaf HPure exists where the index is the leaf's own type A; the node for an
// index::Layered.
template <class X>
struct HFree {
  X value;
};
template <class Field>
struct HFree<index::Layered<Field>> {
  Field field;
};

template <class A>
  requires(!IsNodeIndex<A>::value)
HFree<A> HPure(A value) {
  return {std::move(value)};
}

// HFree': the node HFree' for an index::Node, whose layer wraps every field entry as an
// HFree' again; the leaf HPure' where the index is the leaf's own type A.
template <template <class> class F, class X>
struct HFreePrime;

template <template <class> class F>
struct HFreePrimeWith {
  template <class X>
  using apply = HFreePrime<F, X>;
};

template <template <class> class F, class X>
struct HFreePrime {
  X value;
};
template <template <class> class F, class D, FixedName Name>
struct HFreePrime<F, index::Node<D, Name>> {
  FDatatypeLayer<HFreePrimeWith<F>::template apply, D, Name> layer;
};

template <class X>
inline constexpr bool isHFreePrimeNode = false;
template <template <class> class F, class D, FixedName Name>
inline constexpr bool isHFreePrimeNode<HFreePrime<F, index::Node<D, Name>>> = true;

// The wrapper of a value that stands for itself.
template <class T>
using Identity = T;

// --- converters ---

template <class S, FixedName Name>
Sum<S, Name> toSum(IndexOf<S, Name> payload) {
  return {{}, std::move(payload)};
}

// toSum for a sum of exactly one alternative.
template <class S>
Sum<S, detail::OnlyAlternative<S>::name> toUnit(IndexOf<S, detail::OnlyAlternative<S>::name> payload) {
  return {{}, std::move(payload)};
}

template <class S, FixedName Name>
IndexOf<S, Name> fromSum(Sum<S, Name> sum) {
  return std::move(sum.payload);
}

template <template <class> class F, class S, FixedName Name>
FSum<F, S, Name> toFSum(F<IndexOf<S, Name>> payload) {
  return {{}, std::move(payload)};
}

// toFSum for a sum of exactly one alternative.
template <template <class> class F, class S>
FSum<F, S, detail::OnlyAlternative<S>::name> toFUnit(F<IndexOf<S, detail::OnlyAlternative<S>::name>> payload) {
  return {{}, std::move(payload)};
}

// toFSum for a datatype of exactly one alternative (a product): its fields wrapped by F.
template <template <class> class F, class D>
auto toProductT(hetero::FList<F, IndexOf<SumOf<D>, detail::OnlyAlternative<SumOf<D>>::name>> payload) {
  return toFSum<FListWith<F>::template apply, SumOf<D>, detail::OnlyAlternative<SumOf<D>>::name>(std::move(payload));
}

template <template <class> class F, class S, FixedName Name>
F<IndexOf<S, Name>> fromFSum(FSum<F, S, Name> sum) {
  return std::move(sum.payload);
}

template <class A, class B>
hetero::HList<TypeList<A, B>> toHPair(std::pair<A, B> pair) {
  return hetero::HCons(std::move(pair.first), hetero::HCons(std::move(pair.second), hetero::HEmpty));
}

// Maps a heterogeneous list into an FList with wrapper F, wrapping each element once, in
// order; `wrap` takes an element of any type T the list holds and gives an F<T>.
template <template <class> class F, class Wrap>
hetero::FList<F, TypeList<>> toFList(Wrap&&, hetero::HList<TypeList<>>) {
  return {};
}

template <template <class> class F, class Wrap, class T, class... Ts>
hetero::FList<F, TypeList<T, Ts...>> toFList(Wrap&& wrap, hetero::HList<TypeList<T, Ts...>> list) {
  F<T> head = wrap(std::move(list.head));
  return {std::move(head), toFList<F>(wrap, std::move(list.tail))};
}

// The datatype of a plain pair: one alternative "Pair" with the fields first and second.
template <class A, class B>
using PairT = DatatypeLayerT<SumT<"Pair", TypeList<Alternative<"Pair", TypeList<A, B>>>>>;

// The free structure a pair is shaped into; the wrapper is the identity. A layer's fields are
// wrapped by PairFields::apply, which is the very wrapper of the HFree' node.
using PairFields = HFreePrimeWith<Identity>;
template <class X>
using PairField = HFreePrime<Identity, X>;

template <class A, class B>
FDatatypeLayer<PairFields::template apply, PairT<A, B>, "Pair"> toPairLayer(std::pair<A, B> pair) {
  auto leaves = toFList<PairFields::template apply>(
      [](auto value) { return PairField<decltype(value)>{std::move(value)}; }, toHPair(std::move(pair)));
  return {toFSum<FListWith<PairFields::template apply>::template apply, SumOf<PairT<A, B>>, "Pair">(std::move(leaves))};
}

template <class A, class B>
HFreePrime<Identity, index::Node<PairT<A, B>, "Pair">> toPair(std::pair<A, B> pair) {
  return {toPairLayer(std::move(pair))};
}

}  // namespace corvane::foundation::datatype
