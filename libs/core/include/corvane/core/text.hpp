#pragma once
// Trimming and line splitting shared by every library and program. White space is the one
// test unicode::isSpace; lines end at line feeds only, so a carriage return stays part of
// its line.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/utf8.hpp"

namespace corvane {

// The text without the white space before its first and after its last other character;
// inner white space, blank lines included, stays. White space only gives the empty text.
std::string_view trimView(std::string_view text);
std::string trim(std::string_view text);
// The text without its leading white space (trailing white space stays).
std::string_view trimStartView(std::string_view text);
// The text without its trailing white space.
std::string_view trimEndView(std::string_view text);

// The lines of a text split at each line feed: a carriage return stays at the end of its
// line, a final line feed opens no further line, and the empty text has no lines.
std::vector<std::string_view> lineFeedLines(std::string_view text);

// The lines joined, each followed by one line feed, the last one included.
std::string joinLines(std::initializer_list<std::string_view> lines);
std::string joinLines(const std::vector<std::string_view>& lines);
std::string joinLines(const std::vector<std::string>& lines);
// The lines joined, each followed by a line feed (the last one included).
template <class Lines>
std::string unlines(const Lines& lines) {
  std::string out;
  for (const auto& line : lines) out.append(line).push_back('\n');
  return out;
}

// The text without its leading white space, as a new text.
std::string trimStart(std::string_view text);

// True when `text` begins with `prefix`, code point for code point (the empty prefix always
// holds; a prefix longer than the text never does).
bool isPrefixOf(std::string_view prefix, std::string_view text);
// True when `needle` occurs in `haystack` (the empty needle is found everywhere).
bool contains(std::string_view needle, std::string_view haystack);

// The marker a cut text ends with: a line feed, three full stops and "<truncated>".
inline constexpr std::string_view kTruncatedMarker = "\n...<truncated>";
// The text when it has at most `limit` code points; otherwise its first `limit` code points
// followed by kTruncatedMarker. A cut never splits a character.
std::string truncateWithMarker(std::string_view text, std::size_t limit);

// The text without the longest end whose code points all satisfy `pred`.
template <class Pred>
std::string_view dropWhileEnd(Pred pred, std::string_view text) {
  std::size_t keep = 0;
  for (std::size_t pos = 0; pos < text.size();)
    if (!pred(utf8::next(text, pos))) keep = pos;
  return text.substr(0, keep);
}

}  // namespace corvane
