/*
 * Decodes and encodes UTF-8 leniently and classifies or maps code points with ICU. All reading
 * goes through utf8::next, which turns a malformed sequence into one replacement character, so
 * counting, cutting and decoding agree on where characters begin. Positions and sizes are in
 * bytes, while the counts taken by take, drop and byteOffset are in code points.
 */
#include "corvane/core/utf8.hpp"

#include <unicode/uchar.h>

namespace corvane::utf8 {

// Needs pos < s.size(). It moves pos forward by at least one byte, whatever the input, which is
// what makes the loops over it end.
char32_t next(std::string_view s, std::size_t& pos, Surrogates surrogates) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // 0xC0 and 0xC1 could only start overlong forms, and bytes from 0xF5 only values above 0x10FFFF,
  // so both fall through to the replacement.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  if (pos + len > s.size()) {
    // Truncated sequence: consume the valid continuation bytes as one bad character.
    std::size_t p = pos + 1;
    while (p < s.size() && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80) ++p;
    pos = p;
    return kReplacement;
  }
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      // The byte that breaks the sequence is not consumed: E2 41 gives a replacement and then a
      // normal "A".
      pos += i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  pos += len;
  // min rejects overlong forms: E0 80 80 decodes to 0, below 0x800. The upper limit catches F4 90
  // 80 80, which is 0x110000. The whole sequence counts as one bad character.
  if (cp < min || cp > 0x10FFFF) return kReplacement;
  if (cp >= 0xD800 && cp <= 0xDFFF && surrogates == Surrogates::Replace) return kReplacement;
  return cp;
}

std::u32string decode(std::string_view text) {
  std::u32string out;
  // There are never more code points than bytes, so this reserve is enough.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) out.push_back(next(text, pos));
  return out;
}

// Emits the shortest form, six payload bits per continuation byte: 0xE9 becomes C3 A9 and 0x20AC
// becomes E2 82 AC. A value that cannot be encoded is replaced, not dropped, so the number of
// characters stays the same.
void append(std::string& out, char32_t cp, Surrogates surrogates) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF && surrogates == Surrogates::Replace)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string encode(std::u32string_view cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t cp : cps) append(out, cp);
  return out;
}

std::string encode(char32_t cp) {
  std::string out;
  append(out, cp);
  return out;
}

std::size_t count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); ++n) next(text, pos);
  return n;
}

// If the text has fewer than n characters the result is text.size(), which keeps the substr calls
// in take and drop in range.
std::size_t byteOffset(std::string_view text, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n && pos < text.size(); ++i) next(text, pos);
  return pos;
}

// The cut falls between characters, and sanitize then repairs bad bytes that were already in the
// text.
std::string take(std::string_view text, std::size_t n) {
  return sanitize(text.substr(0, byteOffset(text, n)));
}

std::string drop(std::string_view text, std::size_t n) {
  return sanitize(text.substr(byteOffset(text, n)));
}

bool isValid(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t cp = next(text, pos);
    // A replacement character may also be properly encoded in the input. Only its exact three
    // bytes tell it from a decoding error.
    if (cp == kReplacement && !(pos - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) return false;
  }
  return true;
}

std::string sanitize(std::string_view text) {
  if (isValid(text)) return std::string(text);
  return encode(decode(text));
}

}  // namespace corvane::utf8

namespace corvane::unicode {

// Below 0x100 the answer needs no ICU call and excludes 0x85. Above, only space separators count,
// so the line separator U+2028 is not white space.
bool isSpace(char32_t cp) {
  if (cp < 0x100) return cp == ' ' || (cp >= 0x09 && cp <= 0x0D) || cp == 0xA0;
  return u_charType(static_cast<UChar32>(cp)) == U_SPACE_SEPARATOR;
}

std::size_t skipSpace(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      // The same ASCII set as in isSpace, tested on the raw byte to avoid decoding; the two must
      // stay in step.
      if (b != ' ' && (b < 0x09 || b > 0x0D)) break;
      ++pos;
      continue;
    }
    std::size_t next = pos;
    if (!isSpace(utf8::next(text, next))) break;
    pos = next;
  }
  return pos;
}

bool isLetter(char32_t cp) { return u_isalpha(static_cast<UChar32>(cp)); }

// Wider than isDecimalDigit: Roman numeral characters and fractions count as well, and through
// this also in isAlphaNum.
bool isNumber(char32_t cp) {
  const auto t = u_charType(static_cast<UChar32>(cp));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

bool isDecimalDigit(char32_t cp) { return u_charType(static_cast<UChar32>(cp)) == U_DECIMAL_DIGIT_NUMBER; }
bool isAlphaNum(char32_t cp) { return isLetter(cp) || isNumber(cp); }
bool isUpper(char32_t cp) { return u_isupper(static_cast<UChar32>(cp)); }
bool isLower(char32_t cp) { return u_islower(static_cast<UChar32>(cp)); }
bool isPunctuation(char32_t cp) { return u_ispunct(static_cast<UChar32>(cp)); }
char32_t toLower(char32_t cp) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp))); }
char32_t toUpper(char32_t cp) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(cp))); }

// Maps one code point to one code point, so the German sharp s keeps its form in upper case. The
// byte length can still change, which makes the reserve only an estimate.
static std::string mapText(std::string_view text, char32_t (*f)(char32_t)) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) utf8::append(out, f(utf8::next(text, pos)));
  return out;
}

std::string toLower(std::string_view text) { return mapText(text, [](char32_t c) { return toLower(c); }); }
std::string toUpper(std::string_view text) { return mapText(text, [](char32_t c) { return toUpper(c); }); }

}  // namespace corvane::unicode
