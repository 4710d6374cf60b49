#pragma once
// The one layout of every accelerator state file: two blanks per level, one member or
// element per line, members in stored order, only five string escapes, no final line feed.
#include <cstdint>
#include <string>
#include <string_view>

#include "accelerator/json.hpp"

namespace accelerator {

std::string renderJson(const Json& value);
// The value printed as beginning at `level` blanks (0 or less: none); the first line carries
// no indentation of its own.
std::string renderJsonIndent(std::int64_t level, const Json& value);
// A quoted string: backslash, quote, tab, line feed and carriage return escaped, every other
// character written as it is.
std::string renderString(std::string_view text);
std::string spaces(std::int64_t count);

}  // namespace accelerator
