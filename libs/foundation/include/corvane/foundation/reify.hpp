#pragma once
// Functions bound to compile-time names, and their evaluation from creators handed in at run
// time. A capability reaches a computation as a value: a body receives its creators as nested
// pairs (one creator first, the rest second, the empty value innermost), and `create` and
// `from` take them. A type that no creator supplies, a named function without inputs or with
// a signature other than the declared one are refused when compiling; nothing here fails at
// run time.
//
// Two creators of one type: within the nested pairs the first one serves, so in a reifyMany
// list the earlier creator wins, and a body that puts an inner reifyCreate's creator in front
// of an outer one shadows the outer.
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "corvane/foundation/typelevel.hpp"

namespace corvane::foundation::reify {

// --- this module's own list, which carries the creators handed to reifyMany ---

struct HListOwner;

// HEmpty or HCons(head, tail); no text form, no equality.
template <class L>
using HList = Cells<HListOwner, L>;

inline constexpr HList<TypeList<>> HEmpty{};

template <class H, class... Ts>
HList<TypeList<H, Ts...>> HCons(H head, HList<TypeList<Ts...>> tail) {
  return consCells(std::move(head), std::move(tail));
}

// --- named functions ---

namespace detail {
template <class Inputs, class Output>
struct Curried;
template <class Output>
struct Curried<TypeList<>, Output> {
  using type = Output;
};
template <class I, class... Is, class Output>
struct Curried<TypeList<I, Is...>, Output> {
  using type = std::function<typename Curried<TypeList<Is...>, Output>::type(I)>;
};
}  // namespace detail

// The function of the inputs, taken one at a time: applied to the first input it gives the
// function of the rest; applied to the last it gives the output.
template <class Inputs, class Output>
using Curried = typename detail::Curried<Inputs, Output>::type;

// One function; its name exists at compile time only.
template <FixedName Name, class Inputs, class Output>
struct NamedFunction {
  Curried<Inputs, Output> function;
};

// The capability of a compile-time name: its declared signature and its function. Only names
// with a specialisation have it.
template <FixedName Name>
struct Function;

template <>
struct Function<"ring-demo"> {
  using Inputs = TypeList<std::int64_t, bool>;
  using Output = std::string;
  // n in decimal, ":", then True or False.
  static Curried<Inputs, Output> function();
};

template <FixedName Name, class Inputs, class Output>
concept DeclaredAs = Defined<Function<Name>> && std::same_as<typename Function<Name>::Inputs, Inputs> &&
                     std::same_as<typename Function<Name>::Output, Output>;

// --- creation ---

// The creation capability of A (Has from the unit type to A) taken as a capability of A; its
// implementation, a creator, takes the unit value and returns an A.
template <class A>
struct Creation {
  using Implementation = std::function<A(Unit)>;
};

template <class C, class A>
concept CreatorOf = std::invocable<const C&, Unit> && std::same_as<std::invoke_result_t<const C&, Unit>, A>;

namespace detail {
template <class A, class Caps>
struct Supplies : std::bool_constant<CreatorOf<Caps, A>> {};
template <class A, class C, class Rest>
struct Supplies<A, std::pair<C, Rest>> : std::bool_constant<CreatorOf<C, A> || Supplies<A, Rest>::value> {};

template <class A, class Caps>
const auto& creatorFor(const Caps& caps) {
  if constexpr (requires { caps.first; caps.second; }) {
    if constexpr (CreatorOf<decltype(caps.first), A>)
      return caps.first;
    else
      return creatorFor<A>(caps.second);
  } else {
    return caps;
  }
}
}  // namespace detail

// The capability Has from Source to Target, with its one operation `from`. Only the three
// implementations below exist.
template <class Source, class Target>
struct Has;

template <class A, class Caps>
concept Supplied = detail::Supplies<A, Caps>::value;

template <class A, class Caps>
concept Creatable = Supplied<A, Caps> || Defined<Has<Unit, A>>;

// Makes an A: through a creator among `caps`, or through the fixed implementation of Has from
// the unit type. Each use calls the creator again.
template <class A, class Caps>
  requires Creatable<A, Caps>
A create(const Caps& caps) {
  if constexpr (Supplied<A, Caps>)
    return detail::creatorFor<A>(caps)(Unit{});
  else
    return Has<Unit, A>::from(Unit{});
}

// 1. From the unit type to a named function whose declared signature is exactly its own.
template <FixedName Name, class Inputs, class Output>
  requires DeclaredAs<Name, Inputs, Output>
struct Has<Unit, NamedFunction<Name, Inputs, Output>> {
  static NamedFunction<Name, Inputs, Output> from(Unit) { return {Function<Name>::function()}; }
};

// 2. From a named function of two or more inputs to its output: create the first input, apply,
// and go on with the function of the rest.
template <FixedName Name, class I1, class I2, class... Is, class Output>
struct Has<NamedFunction<Name, TypeList<I1, I2, Is...>, Output>, Output> {
  using Rest = NamedFunction<Name, TypeList<I2, Is...>, Output>;
  template <class Caps>
    requires Creatable<I1, Caps> && requires(const Caps& caps, const Rest& rest) { Has<Rest, Output>::from(caps, rest); }
  static Output from(const Caps& caps, const NamedFunction<Name, TypeList<I1, I2, Is...>, Output>& nf) {
    return Has<Rest, Output>::from(caps, Rest{nf.function(create<I1>(caps))});
  }
};

// 3. From a named function of exactly one input to its output.
template <FixedName Name, class I, class Output>
struct Has<NamedFunction<Name, TypeList<I>, Output>, Output> {
  template <class Caps>
    requires Creatable<I, Caps>
  static Output from(const Caps& caps, const NamedFunction<Name, TypeList<I>, Output>& nf) {
    return nf.function(create<I>(caps));
  }
};

// Applies a named function to inputs created in order, each creator called once.
template <class Caps, FixedName Name, class Inputs, class Output>
  requires requires(const Caps& caps, const NamedFunction<Name, Inputs, Output>& nf) {
    Has<NamedFunction<Name, Inputs, Output>, Output>::from(caps, nf);
  }
Output from(const Caps& caps, const NamedFunction<Name, Inputs, Output>& nf) {
  return Has<NamedFunction<Name, Inputs, Output>, Output>::from(caps, nf);
}

// The named function of Name, whose declared signature must be exactly Inputs and Output.
template <FixedName Name, class Inputs, class Output>
  requires Creatable<NamedFunction<Name, Inputs, Output>, Unit>
NamedFunction<Name, Inputs, Output> namedFunction() {
  return create<NamedFunction<Name, Inputs, Output>>(Unit{});
}

// --- reification ---

// A computation that, given the implementation of the capability C for A, returns a B.
template <template <class> class C, class A, class B>
struct Constrained {
  std::function<B(const typename C<A>::Implementation&)> computation;
};

// Runs `body` with `creator` as the implementation of the creation capability of its result
// type. The creator itself is not called here.
template <class Creator, class Body>
auto reifyCreate(Creator creator, Body&& body) {
  using A = std::invoke_result_t<const Creator&, Unit>;
  using Implementation = typename Creation<A>::Implementation;
  using B = std::invoke_result_t<Body&, const Implementation&>;
  const Constrained<Creation, A, B> constrained{std::forward<Body>(body)};
  return constrained.computation(Implementation(std::move(creator)));
}

// Runs `body` with the creators of the list as nested pairs, head first; calls no creator.
template <class Body>
auto reifyMany(HList<TypeList<>>, Body&& body) {
  return body(Unit{});
}

template <class C, class... Cs, class Body>
auto reifyMany(HList<TypeList<C, Cs...>> creators, Body&& body) {
  return reifyCreate(std::move(creators.head), [&](const auto& first) {
    return reifyMany(std::move(creators.tail),
                     [&](const auto& rest) { return body(std::pair<std::decay_t<decltype(first)>, std::decay_t<decltype(rest)>>(first, rest)); });
  });
}

template <class T, class F>
auto evaluate(T&& first, F&& second) -> decltype(std::forward<F>(second)(std::forward<T>(first))) {
  return std::forward<F>(second)(std::forward<T>(first));
}

template <class T>
T exists(T value) {
  return value;
}

}  // namespace corvane::foundation::reify
