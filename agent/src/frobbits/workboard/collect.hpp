#pragma once
// Frobbits.Workboard.Collect, the reading of a collected batch result: the "output" value
// that Quarn returns inside a JSON text, pulled out by a rule over lines and characters
// rather than a JSON parse.
#include <optional>
#include <string>
#include <string_view>

namespace frobbits::workboard {

// The string value that follows an opening double quote: up to the next unescaped quote or the
// end; \n, \" and \\ are decoded, any other backslash stays with the character after it.
std::string jsonStringPrefix(std::string_view afterQuote);
// The value after the first double quote after the first colon of the line.
std::optional<std::string> quotedJsonValue(std::string_view line);
// quotedJsonValue of the first line holding "output": (later lines are never tried).
std::optional<std::string> quarnResultOutput(std::string_view collected);

}  // namespace frobbits::workboard
