#pragma once
// The shortest decimal digits of a double, the one core under every printed real number
// (the text form's display notation and the JSON writer's numbers).
#include <string>

namespace corvane::decimal {

// value = 0.d1d2...dn x 10^exponent, with d1 and dn not zero: the fewest digits that read
// back as the same double (std::to_chars). For a finite value above zero.
struct Digits {
  std::string digits;
  int exponent = 0;
};
Digits shortest(double positiveFinite);

}  // namespace corvane::decimal
