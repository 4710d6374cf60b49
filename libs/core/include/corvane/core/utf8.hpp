#pragma once
// UTF-8 text in std::string; every length, cut and "character" here counts Unicode code points.
// Bytes that are not valid UTF-8 decode leniently to U+FFFD; nothing here throws.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// What a surrogate code point (U+D800..U+DFFF) becomes. Everywhere it is not a character and
// turns into U+FFFD; the accelerator's state files keep a lone surrogate that a "\u" escape
// produced, as its three-byte form, so that it is saved and read back as the same value.
enum class Surrogates { Replace, Keep };

// Decodes the code point at `pos`, advancing `pos` past it (at least one byte).
char32_t next(std::string_view text, std::size_t& pos, Surrogates surrogates = Surrogates::Replace);
std::u32string decode(std::string_view text);
void append(std::string& out, char32_t cp, Surrogates surrogates = Surrogates::Replace);
std::string encode(std::u32string_view cps);
std::string encode(char32_t cp);

std::size_t count(std::string_view text);
// The first `n` code points (all of the text when it is shorter).
std::string take(std::string_view text, std::size_t n);
// Everything after the first `n` code points.
std::string drop(std::string_view text, std::size_t n);
// Byte offset of code point `n` (text.size() when past the end).
std::size_t byteOffset(std::string_view text, std::size_t n);
// Re-encodes the text so that it is valid UTF-8 (invalid bytes become U+FFFD).
std::string sanitize(std::string_view text);
bool isValid(std::string_view text);

}  // namespace corvane::utf8

namespace corvane::unicode {

// The one white-space test of the system, used by every trim and word split: exactly
// U+0009..U+000D, U+0020, U+00A0 and the Space_Separator category above Latin-1 (U+1680,
// U+2000..U+200A, U+202F, U+205F, U+3000). Unlike ICU's White_Space property it excludes
// U+0085, U+2028 and U+2029; there is no second white-space test.
bool isSpace(char32_t cp);
// The byte offset of the first code point at or after `pos` that is not isSpace.
std::size_t skipSpace(std::string_view text, std::size_t pos);
bool isLetter(char32_t cp);
bool isNumber(char32_t cp);  // any Number category (Nd, Nl, No)
bool isDecimalDigit(char32_t cp);
bool isAlphaNum(char32_t cp);  // letter or number
bool isUpper(char32_t cp);
bool isLower(char32_t cp);
bool isPunctuation(char32_t cp);
// Simple (one-to-one) case mappings.
char32_t toLower(char32_t cp);
char32_t toUpper(char32_t cp);
std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);

}  // namespace corvane::unicode
