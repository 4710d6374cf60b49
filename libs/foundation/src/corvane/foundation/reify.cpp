/*
 * Defines the one declared named function, which takes its two inputs one at a time.
 */
#include "corvane/foundation/reify.hpp"

namespace corvane::foundation::reify {

Curried<Function<"ring-demo">::Inputs, Function<"ring-demo">::Output> Function<"ring-demo">::function() {
  return [](std::int64_t n) -> std::function<std::string(bool)> {
    // n is captured by value, so the returned function stays valid after the outer call ends; 7
    // and then true give "7:True".
    return [n](bool b) { return std::to_string(n) + ":" + (b ? "True" : "False"); };
  };
}

}  // namespace corvane::foundation::reify
