/*
 * Decodes quoted text and single-character literals out of a larger text and returns the value
 * with the index just past the closing quote. Both readers pass what follows a backslash to
 * readEscape, which answers with a code point, with nothing to add, or with failure. Any failure
 * discards the whole literal.
 */
#include "corvane/core/literal.hpp"

#include <array>

#include "corvane/core/intlex.hpp"
#include "corvane/core/utf8.hpp"

namespace corvane::literal {

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

// The control names in code order (0 to 32), then DEL.
constexpr std::array<std::string_view, 33> kAsciiNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT",  "LF",  "VT",  "FF",  "CR",  "SO", "SI", "DLE",
    "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS",  "GS",  "RS",  "US", "SP"};

using intlex::digitValue;

// Nothing is a valid escape that adds no character.
enum class EscapeKind { CodePoint, Nothing, Fail };

// A default object means failure, which is why `{}` is returned for refusals. `end` is the index
// after the escape and counts only on success.
struct Escape {
  EscapeKind kind = EscapeKind::Fail;
  char32_t codePoint = 0;
  std::size_t end = 0;
};

// Reads a numeric escape's digits at `pos` in `base`; fails as soon as the value passes
// U+10FFFF, without looking at further digits.
Escape numeric(std::string_view text, std::size_t pos, int base) {
  if (pos >= text.size() || digitValue(text[pos], base) < 0) return {};
  char32_t value = 0;
  for (; pos < text.size(); ++pos) {
    const int d = digitValue(text[pos], base);
    if (d < 0) break;
    // `value` is at most 0x10FFFF here, so times 16 plus 15 still fits in 32 bits. Decimal 1114111
    // is accepted and 1114112 refused.
    value = value * static_cast<char32_t>(base) + static_cast<char32_t>(d);
    if (value > kMaxCodePoint) return {};
  }
  return {EscapeKind::CodePoint, value, pos};
}

// Reads the escape after the backslash at `pos - 1`. `inText` allows \& and gaps.
Escape readEscape(std::string_view text, std::size_t pos, EscapeMode mode, bool inText) {
  if (pos >= text.size()) return {};
  const char c = text[pos];
  switch (c) {
    case 'a': return {EscapeKind::CodePoint, 0x07, pos + 1};
    case 'b': return {EscapeKind::CodePoint, 0x08, pos + 1};
    case 'f': return {EscapeKind::CodePoint, 0x0C, pos + 1};
    case 'n': return {EscapeKind::CodePoint, 0x0A, pos + 1};
    case 'r': return {EscapeKind::CodePoint, 0x0D, pos + 1};
    case 't': return {EscapeKind::CodePoint, 0x09, pos + 1};
    case 'v': return {EscapeKind::CodePoint, 0x0B, pos + 1};
    case '\\':
    case '"':
    case '\'': return {EscapeKind::CodePoint, static_cast<char32_t>(c), pos + 1};
    case 'o': return numeric(text, pos + 1, 8);
    case 'x': return numeric(text, pos + 1, 16);
    case 'O': return mode == EscapeMode::CapitalBases ? numeric(text, pos + 1, 8) : Escape{};
    case 'X': return mode == EscapeMode::CapitalBases ? numeric(text, pos + 1, 16) : Escape{};
    // Separates a numeric escape from a digit after it: `\12\&3` is code 12 followed by the
    // character 3, where `\123` would be one code.
    case '&': return inText ? Escape{EscapeKind::Nothing, 0, pos + 1} : Escape{};
    // The control code is the character less 0x40: `\^A` is 1 and `\^_` is 0x1F.
    case '^': {
      if (pos + 1 < text.size() && text[pos + 1] >= 0x40 && text[pos + 1] <= 0x5F)
        return {EscapeKind::CodePoint, static_cast<char32_t>(text[pos + 1] - 0x40), pos + 2};
      return {};
    }
    default: break;
  }
  if (c >= '0' && c <= '9') return numeric(text, pos, 10);
  if (c >= 'A' && c <= 'Z') {
    const std::string_view rest = text.substr(pos);
    // DEL is tested by itself because its code, 0x7F, does not follow on from the table, where the
    // index is the code.
    if (rest.starts_with("DEL")) return {EscapeKind::CodePoint, 0x7F, pos + 3};
    // Three-letter names first, so that SOH wins over SO followed by H.
    for (std::size_t len : {std::size_t{3}, std::size_t{2}})
      for (std::size_t code = 0; code < kAsciiNames.size(); ++code)
        if (kAsciiNames[code].size() == len && rest.starts_with(kAsciiNames[code]))
          return {EscapeKind::CodePoint, static_cast<char32_t>(code), pos + len};
    return {};
  }
  if (inText) {
    std::size_t p = pos;
    const char32_t first = utf8::next(text, p);
    if (unicode::isSpace(first)) {
      while (p < text.size()) {
        std::size_t q = p;
        const char32_t cp = utf8::next(text, q);
        if (cp == '\\') return {EscapeKind::Nothing, 0, q};
        if (!unicode::isSpace(cp)) return {};
        p = q;
      }
    }
  }
  return {};
}

}  // namespace

// `pos` must be at the opening quote. A text that ends before its closing quote gives nullopt.
std::optional<TextLiteral> readTextLiteral(std::string_view text, std::size_t pos, EscapeMode mode) {
  if (pos >= text.size() || text[pos] != '"') return std::nullopt;
  TextLiteral out;
  ++pos;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '"') {
      out.end = pos + 1;
      return out;
    }
    if (c == '\\') {
      const Escape e = readEscape(text, pos + 1, mode, true);
      if (e.kind == EscapeKind::Fail) return std::nullopt;
      if (e.kind == EscapeKind::CodePoint) utf8::append(out.text, e.codePoint);
      pos = e.end;
      continue;
    }
    const std::size_t start = pos;
    const char32_t cp = utf8::next(text, pos);
    // A kReplacement result is written in its own encoding, not as the source bytes; other
    // multi-byte characters are copied unchanged.
    if (cp == utf8::kReplacement || static_cast<unsigned char>(c) < 0x80) {
      utf8::append(out.text, cp);
    } else {
      out.text.append(text.substr(start, pos - start));
    }
  }
  return std::nullopt;
}

// Takes exactly one character: `''` and `'ab'` are refused.
std::optional<CharLiteral> readCharLiteral(std::string_view text, std::size_t pos, EscapeMode mode) {
  if (pos >= text.size() || text[pos] != '\'') return std::nullopt;
  ++pos;
  if (pos >= text.size() || text[pos] == '\'') return std::nullopt;
  CharLiteral out;
  if (text[pos] == '\\') {
    const Escape e = readEscape(text, pos + 1, mode, false);
    // Also refuses an escape that yields no character, as a character literal needs one.
    if (e.kind != EscapeKind::CodePoint) return std::nullopt;
    out.codePoint = e.codePoint;
    pos = e.end;
  } else {
    out.codePoint = utf8::next(text, pos);
  }
  if (pos >= text.size() || text[pos] != '\'') return std::nullopt;
  out.end = pos + 1;
  return out;
}

}  // namespace corvane::literal
