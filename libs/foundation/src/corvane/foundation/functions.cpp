/*
 * Provides two parity tests and three sample function values built from them, each created on
 * first use and returned by reference.
 */
#include "corvane/foundation/functions.hpp"

namespace corvane::foundation::functions {

// Comparing with zero also suits negative numbers: -3 % 2 is -1, which is not zero.
bool even(std::int64_t n) { return n % 2 == 0; }

bool even(const mpz_class& n) {
  const mpz_class remainder = n % 2;
  return remainder == 0;
}

const EgFunction& egFunction() {
  static const EgFunction value = Function_<std::int64_t, bool>([](std::int64_t n) { return even(n); });
  return value;
}

// The evenBig entry stands last, and its bool output is the input type of the two negations in the
// inner group.
const EgFunctions& egFunctions() {
  static const EgFunctions value = [] {
    const auto notF = Function_<bool, bool>([](bool b) { return !b; });
    const auto inner = Functions_(ConsFunctions(notF, LastFunction(notF)));
    const auto evenBig = Function_<mpz_class, bool>([](mpz_class n) { return even(n); });
    return ConsFunctions(inner, LastFunction(evenBig));
  }();
  return value;
}

const EgNestedFunctions& egNestedFunctions() {
  static const EgNestedFunctions value = LastFunction(Functions_(LastFunction(egFunction())));
  return value;
}

}  // namespace corvane::foundation::functions
