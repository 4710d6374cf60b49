#pragma once
// Small text rules shared by every subsystem: trimming at the one white-space test
// (unicode::isSpace), the plain prefix and substring tests, and the splitting of a text into
// lines where only a line feed ends a line (a carriage return stays at the end of its line).
// Everything works on whole code points of UTF-8 text and keeps no state.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/utf8.hpp"

namespace corvane::text {

// The text without the longest end whose code points all satisfy `pred`.
template <class Pred>
std::string_view dropWhileEnd(Pred pred, std::string_view text) {
  std::size_t keep = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = utf8::next(text, pos);
    if (!pred(cp)) keep = pos;
  }
  return text.substr(0, keep);
}

// The text without the longest start whose code points all satisfy `pred`.
template <class Pred>
std::string_view dropWhileStart(Pred pred, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t after = pos;
    if (!pred(utf8::next(text, after))) break;
    pos = after;
  }
  return text.substr(pos);
}

// Leading and trailing white space removed; inner white space stays.
std::string_view trimView(std::string_view text);
// Leading white space removed; trailing white space stays.
std::string_view trimStartView(std::string_view text);
std::string trim(std::string_view text);
std::string trimStart(std::string_view text);

// True when `text` begins with `prefix` (exact comparison; the empty prefix always holds).
bool isPrefixOf(std::string_view prefix, std::string_view text);
// True when `needle` occurs in `haystack` (the empty needle is found everywhere).
bool contains(std::string_view needle, std::string_view haystack);

// The lines of a text, split at each line feed: the empty text has no lines, a final line
// feed opens no further line, and a carriage return stays at the end of its line.
std::vector<std::string> lines(std::string_view text);
// The lines joined, each followed by a line feed (the last one included).
std::string unlines(const std::vector<std::string>& lines);

}  // namespace corvane::text
