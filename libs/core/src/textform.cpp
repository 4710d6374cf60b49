/*
 * Appends values to a string in the notation of Haskell's show, so that they can be read back. The
 * numeric writers take the precedence of the surrounding expression and put a negative value in
 * parentheses when it exceeds 6: -5 stays bare at 6 and becomes (-5) at 7.
 */
#include "corvane/core/textform.hpp"

#include <charconv>
#include <cmath>

#include "corvane/core/decimal.hpp"
#include "corvane/core/utf8.hpp"

namespace corvane::textform {

namespace {

// Indexed by code point and written after a backslash, so 9 becomes \t and 27 becomes \ESC.
constexpr const char* kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "a",  "b",  "t", "n",
                                           "v",   "f",   "r",   "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                           "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

}  // namespace

void showsText(std::string& out, std::string_view text) {
  out += '"';
  const std::u32string cps = utf8::decode(text);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const char32_t c = cps[i];
    const char32_t nextCp = i + 1 < cps.size() ? cps[i + 1] : 0;
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else if (c < 32) {
      out += '\\';
      out += kControlNames[c];
      // Without the empty escape \&, code 14 followed by H would read back as \SOH, which is code
      // 1.
      if (c == 14 && nextCp == 'H') out += "\\&";
    } else if (c == 127) {
      out += "\\DEL";
    } else {
      out += '\\';
      out += std::to_string(static_cast<std::uint32_t>(c));
      // Decimal escapes have no fixed length: 233 followed by the digit 5 must be \233\&5, since
      // \2335 is another character.
      if (i + 1 < cps.size() && nextCp >= '0' && nextCp <= '9') out += "\\&";
    }
  }
  out += '"';
}

void showsInteger(std::string& out, int prec, std::int64_t value) {
  // The longest 64-bit value takes 20 characters, so the conversion cannot run out of room.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  const bool wrap = value < 0 && prec > 6;
  if (wrap) out += '(';
  out.append(buf, end);
  if (wrap) out += ')';
}

void showsDouble(std::string& out, int prec, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  // The sign bit, unlike a comparison with zero, also catches negative zero, which is written
  // -0.0.
  const bool negative = std::signbit(value);
  const bool wrap = negative && prec > 6;
  if (wrap) out += '(';
  if (negative) out += '-';
  const double a = std::fabs(value);
  if (std::isinf(a)) {
    out += "Infinity";
  } else if (a == 0.0) {
    out += "0.0";
  } else {
    // Shortest digits that read back to the same value, then laid out like Haskell's show.
    const auto [digits, exp10] = decimal::shortest(a);  // value = 0.d1d2... * 10^exp10
    // This range is 0.1 up to but not including 10^7. Digits "15" give 0.15 for exponent 0, 1.5
    // for 1 and 1500.0 for 4.
    if (exp10 >= 0 && exp10 <= 7) {
      if (exp10 == 0) {
        out += "0.";
        out += digits;
      } else if (static_cast<std::size_t>(exp10) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(exp10) - digits.size(), '0');
        out += ".0";
      } else {
        out += digits.substr(0, static_cast<std::size_t>(exp10));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(exp10));
      }
    } else {
      // One digit goes before the point, hence the exponent less one: "15" with 9 gives 1.5e8, and
      // "1" with -2 gives 1.0e-3.
      out += digits[0];
      out += '.';
      out += digits.size() > 1 ? digits.substr(1) : "0";
      out += 'e';
      out += std::to_string(exp10 - 1);
    }
  }
  if (wrap) out += ')';
}

}  // namespace corvane::textform
