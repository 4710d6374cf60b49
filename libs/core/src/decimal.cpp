#include "corvane/core/decimal.hpp"

#include <charconv>

namespace corvane::decimal {

Digits shortest(double value) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  (void)ec;  // 64 bytes hold every double
  // "d.ddde[+-]xx": the digits without the point, and the exponent moved past the first digit.
  Digits d;
  const char* p = buf;
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.') d.digits += *p;
  int exp10 = 0;
  if (p < end) {
    ++p;
    if (*p == '+') ++p;
    std::from_chars(p, end, exp10);
  }
  d.exponent = exp10 + 1;
  return d;
}

}  // namespace corvane::decimal
