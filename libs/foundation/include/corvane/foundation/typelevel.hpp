#pragma once
// The compile-time building blocks that every typed structure of the Foundation library is
// written with, chosen once:
//   - an ordered compile-time list of types or shapes is a TypeList;
//   - a pair of types is a TypePair;
//   - a compile-time name is a FixedName template argument ("ring-demo");
//   - an alternative or a marker is an empty Tag type that carries its name;
//   - a wrapper is a template template parameter `template <class> class F`;
//   - a compile-time shape (a tree, a free or cofree value, an index) is a type whose
//     template arguments are its fields.
// Nothing here has run-time content.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "corvane/core/textform.hpp"

namespace corvane::foundation {

template <class... Ts>
struct TypeList {};

template <class A, class B>
struct TypePair {};

template <class L>
struct TypeListSize;
template <class... Ts>
struct TypeListSize<TypeList<Ts...>> : std::integral_constant<std::size_t, sizeof...(Ts)> {};

template <class L>
struct IsTypeList : std::false_type {};
template <class... Ts>
struct IsTypeList<TypeList<Ts...>> : std::true_type {};

// A name usable as a template argument: `Tag<"pair">`.
template <std::size_t N>
struct FixedName {
  char chars[N]{};
  constexpr FixedName(const char (&text)[N]) { std::copy_n(text, N, chars); }
  constexpr std::string_view view() const { return std::string_view(chars, N - 1); }
  template <std::size_t M>
  constexpr bool operator==(const FixedName<M>& other) const {
    return view() == other.view();
  }
};

// An empty tag type that names an alternative or a marker.
template <FixedName Name>
struct Tag {
  static constexpr std::string_view name = Name.view();
  bool operator==(const Tag&) const = default;
};

// The empty value.
using Unit = textform::Unit;

// One value per type of a compile-time list, as nested cells: nothing for the empty list, a
// head and a tail otherwise. Owner keeps the lists of different modules distinct types.
template <class Owner, class L>
struct Cells;

template <class Owner>
struct Cells<Owner, TypeList<>> {};

template <class Owner, class H, class... Ts>
struct Cells<Owner, TypeList<H, Ts...>> {
  H head;
  Cells<Owner, TypeList<Ts...>> tail;
};

template <class Owner, class H, class... Ts>
Cells<Owner, TypeList<H, Ts...>> consCells(H head, Cells<Owner, TypeList<Ts...>> tail) {
  return {std::move(head), std::move(tail)};
}

// A free structure over the wrapper F: a node holding a layer of children, or a final value.
// Owner keeps the free types of different modules distinct.
template <class Owner, template <class> class F, class A>
struct FreeOver {
  struct Layer {
    F<FreeOver> layer;
  };
  struct Pure {
    A value;
  };
  std::variant<Layer, Pure> alternative;
  FreeOver(Layer layer) : alternative(std::move(layer)) {}
  FreeOver(Pure pure) : alternative(std::move(pure)) {}
};

using textform::showsPrec;

// Whether a type has a text form of the engine (settled at compile time).
template <class T>
concept HasTextForm = requires(std::string& out, const T& value) { showsPrec(out, 0, value); };

// Whether a type is complete, that is, whether a template has a definition for it.
template <class T>
concept Defined = requires { sizeof(T); };

}  // namespace corvane::foundation
