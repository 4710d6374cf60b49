#pragma once
// Trimming and line splitting shared by every library and program. White space is the one
// test unicode::isSpace; lines end at line feeds only, so a carriage return stays part of
// its line.
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace corvane
