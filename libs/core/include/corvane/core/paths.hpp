#pragma once
// Lexical path rules: paths are texts, "/" is the only separator, and nothing here looks at
// the file system. Relative paths stay relative; ".." components stay where they are written.
#include <string>
#include <string_view>

namespace corvane::paths {

// True when the path begins with "/".
bool isAbsolute(std::string_view path);
// The text before the last "/", trailing separators removed: "." when the path holds no
// separator, "/" for a path directly below the root.
std::string directoryPart(std::string_view path);
// The right path alone when it is absolute; otherwise left, one "/" and right, with no
// separator added when the left path is empty or already ends with one; an empty right path
// gives the left path.
std::string join(std::string_view left, std::string_view right);
// Repeated "/" become one, "." components drop, ".." components stay, a trailing "/" stays
// (a final "/." counts as one), and an empty result is ".".
std::string normalise(std::string_view path);
// The path taken relative to the base unless it is absolute, then normalised. An empty base
// leaves the path alone, an empty path gives the base.
std::string absolve(std::string_view base, std::string_view path);

}  // namespace corvane::paths
