/*
 * Reads an integer at the front of a text, with the mode deciding which spellings pass and what
 * becomes of a value outside 64 signed bits. The scanner gathers the digits modulo 2^64 and notes
 * whether the true value passed 2^63, while the sign is kept apart. From these the value is
 * refused, wrapped or clamped. readInteger builds on readIntegerPrefix and demands that nothing is
 * left over.
 */
#include "corvane/core/intlex.hpp"

#include <limits>

#include "corvane/core/utf8.hpp"

namespace corvane::intlex {

namespace {

// The magnitude of the smallest int64, one more than the largest.
constexpr std::uint64_t kTwoTo63 = std::uint64_t{1} << 63;

using unicode::skipSpace;

}  // namespace

int digitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v >= 0 && v < base ? v : -1;
}

// Expects a digit at `pos`; sign and spaces are the caller's business.
std::optional<UnsignedLiteral> scanUnsignedLiteral(std::string_view text, std::size_t pos, bool decimalOnly) {
  if (pos >= text.size() || digitValue(text[pos], 10) < 0) return std::nullopt;
  int base = 10;
  std::size_t start = pos;
  if (!decimalOnly && text[pos] == '0' && pos + 2 < text.size()) {
    const char marker = text[pos + 1];
    const int candidate = (marker == 'x' || marker == 'X') ? 16 : (marker == 'o' || marker == 'O') ? 8 : 0;
    // The marker counts only with a valid digit behind it: `0x1F` is 31, but `0xg` reads as 0 and
    // ends at the `x`.
    if (candidate != 0 && digitValue(text[pos + 2], candidate) >= 0) {
      base = candidate;
      start = pos + 2;
    }
  }
  UnsignedLiteral lit;
  std::size_t p = start;
  for (; p < text.size(); ++p) {
    const int d = digitValue(text[p], base);
    if (d < 0) break;
    const auto b = static_cast<std::uint64_t>(base);
    const auto digit = static_cast<std::uint64_t>(d);
    // value * base + digit > 2^63  exactly when  value > (2^63 - digit) / base
    if (!lit.aboveTwoTo63 && lit.wrapped > (kTwoTo63 - digit) / b) lit.aboveTwoTo63 = true;
    // The flag stays set, since the wrapped value may become small again. 9223372036854775808
    // leaves it clear with `wrapped` at exactly 2^63; a last digit of 9 sets it.
    lit.wrapped = lit.wrapped * b + digit;
  }
  lit.end = p;
  return lit;
}

std::optional<std::int64_t> exactValue(const UnsignedLiteral& literal, bool negative) {
  if (literal.aboveTwoTo63) return std::nullopt;
  // 2^63 fits only with a minus sign.
  if (!negative && literal.wrapped == kTwoTo63) return std::nullopt;
  return wrappedValue(literal, negative);
}

std::int64_t wrappedValue(const UnsignedLiteral& literal, bool negative) {
  // Negates without signed overflow: 5 becomes 2^64 - 5, read back as -5, and 2^63 stays itself,
  // read back as the minimum.
  const std::uint64_t v = negative ? ~literal.wrapped + 1 : literal.wrapped;
  return static_cast<std::int64_t>(v);
}

namespace {

bool isRingMode(IntMode mode) {
  return mode == IntMode::BranchIndex || mode == IntMode::RingCount || mode == IntMode::SalienceScore ||
         mode == IntMode::QualityScore;
}

bool isDigitAt(std::string_view text, std::size_t pos) { return pos < text.size() && digitValue(text[pos], 10) >= 0; }

// Whether a fraction or an exponent starts at `pos`, right after a literal's digits.
bool fractionOrExponentAt(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return false;
  // A digit must follow, so `3.` has no fraction and `2em` no exponent, while `2e-3` has one.
  if (text[pos] == '.') return isDigitAt(text, pos + 1);
  if (text[pos] != 'e' && text[pos] != 'E') return false;
  ++pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  return isDigitAt(text, pos);
}

std::optional<std::int64_t> valueFor(const UnsignedLiteral& literal, bool negative, IntMode mode) {
  switch (mode) {
    case IntMode::Exact:
    case IntMode::BranchIndex:
    case IntMode::Decimal:
    case IntMode::FlagCount:
      return exactValue(literal, negative);
    case IntMode::Wrapping:
    case IntMode::LedgerInteger:
    case IntMode::NumberAfter:
      return wrappedValue(literal, negative);
    case IntMode::RingCount:
    case IntMode::SalienceScore:
    case IntMode::QualityScore:
      break;
  }
  // These modes clamp: a value too large for int64 becomes the nearest limit.
  if (const auto exact = exactValue(literal, negative)) return exact;
  return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

}  // namespace

std::optional<IntPrefix> readIntegerPrefix(std::string_view text, IntMode mode) {
  std::size_t pos = skipSpace(text, 0);
  std::size_t opens = 0;
  const bool decimalOnly = mode == IntMode::Decimal || mode == IntMode::NumberAfter;
  // The minus is looked for after the parentheses, so `( -5 )` is read and `-(5)` is refused.
  while (!decimalOnly && pos < text.size() && text[pos] == '(') {
    ++opens;
    pos = skipSpace(text, pos + 1);
  }
  bool negative = false;
  if (pos < text.size() && text[pos] == '-') {
    negative = true;
    pos = mode == IntMode::NumberAfter ? pos + 1 : skipSpace(text, pos + 1);
  }
  const auto literal = scanUnsignedLiteral(text, pos, decimalOnly);
  if (!literal) return std::nullopt;
  pos = literal->end;
  // Otherwise `2.5` would pass as 2 with `.5` left over.
  if (isRingMode(mode) && fractionOrExponentAt(text, pos)) return std::nullopt;
  // Every opened parenthesis must close: `((7) )x` gives 7 and the rest `x`.
  for (std::size_t i = 0; i < opens; ++i) {
    pos = skipSpace(text, pos);
    if (pos >= text.size() || text[pos] != ')') return std::nullopt;
    ++pos;
  }
  const auto value = valueFor(*literal, negative, mode);
  if (!value) return std::nullopt;
  return IntPrefix{*value, text.substr(pos)};
}

std::optional<std::int64_t> readInteger(std::string_view text, IntMode mode) {
  const auto prefix = readIntegerPrefix(text, mode);
  if (!prefix) return std::nullopt;
  std::string_view rest = prefix->rest;
  // Space after the number is accepted in these modes only; elsewhere `7 ` is refused.
  if (mode == IntMode::Wrapping || mode == IntMode::SalienceScore || mode == IntMode::FlagCount)
    rest = rest.substr(skipSpace(rest, 0));
  if (!rest.empty()) return std::nullopt;
  return prefix->value;
}

}  // namespace corvane::intlex
