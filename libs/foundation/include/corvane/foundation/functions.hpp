#pragma once
// Typed chains of one-argument functions. A chain [E1, ..., En] is well formed exactly when
// the input of each element is the output of the next one; it maps the input of En to the
// output of E1, En running first. A chain whose neighbours do not line up, an element that is
// not a Function, or a Function of another index is refused when compiling. A whole chain can
// stand as one element through Functions_; `eval` turns an element into one plain function and
// applies nothing.
//
// This module's element type Function is not the capability Function of the reify module.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include <gmpxx.h>

#include "corvane/foundation/typelevel.hpp"

namespace corvane::foundation::functions {

// --- Nonempty: at run time a flat non-empty sequence ---

template <class T>
class Nonempty {
 public:
  const std::vector<T>& items() const { return items_; }
  const T& first() const { return items_.front(); }

  template <class U>
  friend Nonempty<U> Last(U only);
  template <class U>
  friend Nonempty<U> NonemptyCons(U first, Nonempty<U> rest);

 private:
  explicit Nonempty(std::vector<T> items) : items_(std::move(items)) {}
  std::vector<T> items_;
};

// `Last x`: the sequence of the one element.
template <class T>
Nonempty<T> Last(T only) {
  std::vector<T> items;
  items.push_back(std::move(only));
  return Nonempty<T>(std::move(items));
}

// `x :| rest`: x in front of rest.
template <class T>
Nonempty<T> NonemptyCons(T first, Nonempty<T> rest) {
  std::vector<T> items;
  items.reserve(rest.items_.size() + 1);
  items.push_back(std::move(first));
  for (auto& item : rest.items_) items.push_back(std::move(item));
  return Nonempty<T>(std::move(items));
}

// --- elements and chains ---

// One index form is a TypePair<A, B> (one stage from A to B), the other a non-empty TypeList of
// element types (a whole chain as one element). Any other index has no definition.
template <class Index>
struct Function;

template <class Index>
struct Functions;

template <class A, class B>
struct Function<TypePair<A, B>> {
  std::function<B(A)> function;
};

template <class F, class... Fs>
struct Function<TypeList<F, Fs...>> {
  Functions<TypeList<F, Fs...>> chain;
};

template <class A, class B>
Function<TypePair<A, B>> Function_(std::function<B(A)> function) {
  return {std::move(function)};
}

template <class... Fs>
Function<TypeList<Fs...>> Functions_(Functions<TypeList<Fs...>> chain) {
  return {std::move(chain)};
}

template <class F>
inline constexpr bool isFunction = false;
template <class Index>
  requires Defined<Function<Index>>
inline constexpr bool isFunction<Function<Index>> = true;

// F is a Function of some index: a proof without run-time content.
template <class F>
concept FunctionOfSomeIndex = isFunction<F>;

namespace detail {
template <class F>
struct Ends;
template <class A, class B>
struct Ends<Function<TypePair<A, B>>> {
  using In = A;
  using Out = B;
};
template <class F>
struct Ends<Function<TypeList<F>>> {
  using In = typename Ends<F>::In;
  using Out = typename Ends<F>::Out;
};
template <class F, class G, class... Fs>
struct Ends<Function<TypeList<F, G, Fs...>>> {
  using In = typename Ends<Function<TypeList<G, Fs...>>>::In;
  using Out = typename Ends<F>::Out;
};
}  // namespace detail

// The plain function of an element type: what `eval` gives for it.
template <class F>
using PlainFunction = std::function<typename detail::Ends<F>::Out(typename detail::Ends<F>::In)>;

// Composition of two plain functions g from B to C and h from A to B: exists only when h's
// output is g's input.
template <class G, class H>
struct Composition;

template <class A, class B, class C>
struct Composition<std::function<C(B)>, std::function<B(A)>> {
  static std::function<C(A)> compose(std::function<C(B)> g, std::function<B(A)> h) {
    return [g = std::move(g), h = std::move(h)](A x) { return g(h(std::move(x))); };
  }
};

template <class G, class H>
concept Composable = Defined<Composition<G, H>>;

template <class G, class H>
  requires Composable<G, H>
auto compose(G g, H h) {
  return Composition<G, H>::compose(std::move(g), std::move(h));
}

template <class A, class B>
std::function<B(A)> eval(const Function<TypePair<A, B>>& element) {
  return element.function;
}

template <class... Fs>
PlainFunction<Function<TypeList<Fs...>>> eval(const Function<TypeList<Fs...>>& element);

// IsFunction: F has an `eval`.
template <class F>
concept IsFunction = requires(const F& element) { eval(element); };

// LastFunction: the chain of exactly one element.
template <class F>
  requires IsFunction<F> && FunctionOfSomeIndex<F>
struct Functions<TypeList<F>> {
  F element;
};

// ConsFunctions: a head element in front of a chain of one or more.
template <class F, class G, class... Fs>
  requires Composable<PlainFunction<F>, PlainFunction<Function<TypeList<G, Fs...>>>> && IsFunction<F> &&
           FunctionOfSomeIndex<F>
struct Functions<TypeList<F, G, Fs...>> {
  F head;
  Functions<TypeList<G, Fs...>> rest;
};

template <class F>
Functions<TypeList<F>> LastFunction(F element) {
  return {std::move(element)};
}

template <class F, class... Fs>
Functions<TypeList<F, Fs...>> ConsFunctions(F head, Functions<TypeList<Fs...>> rest) {
  return {std::move(head), std::move(rest)};
}

template <class... Fs>
PlainFunction<Function<TypeList<Fs...>>> eval(const Function<TypeList<Fs...>>& element) {
  if constexpr (sizeof...(Fs) == 1) {
    return eval(element.chain.element);
  } else {
    return compose(eval(element.chain.head), eval(Functions_(element.chain.rest)));
  }
}

// --- the examples ---

// Whether the truncating remainder by 2 is zero; exact for every value, the most negative too.
bool even(std::int64_t n);
bool even(const mpz_class& n);

using EgFunction = Function<TypePair<std::int64_t, bool>>;
using NotFunction = Function<TypePair<bool, bool>>;
using NotNot = Function<TypeList<NotFunction, NotFunction>>;
using EvenBig = Function<TypePair<mpz_class, bool>>;
using EgFunctions = Functions<TypeList<NotNot, EvenBig>>;
using EgNestedFunctions = Functions<TypeList<Function<TypeList<EgFunction>>>>;

// Built once, on first use, from any thread.
const EgFunction& egFunction();
// [Functions_([not, not]), even on unbounded integers]: the evenness test.
const EgFunctions& egFunctions();
// [Functions_([egFunction])].
const EgNestedFunctions& egNestedFunctions();

}  // namespace corvane::foundation::functions
