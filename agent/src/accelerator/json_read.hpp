#pragma once
// The reader of the accelerator's JSON dialect: integers only (leading zeros allowed, wrapped
// modulo 2^64), raw control characters inside strings, the system's wider white space, and
// every "\u" escape one character of its own (a lone surrogate kept). One left-to-right pass
// with an explicit stack of open containers, so nesting has no limit but memory. Every text
// without a complete reading gives exactly "invalid json".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "accelerator/json.hpp"
#include "corvane/core/result.hpp"

namespace accelerator {

inline constexpr std::string_view kInvalidJson = "invalid json";

corvane::Result<Json> parseJson(std::string_view text);

// The rules the reader is made of. Each reads exactly at `pos` (no white space skipped in
// front) and, when it matches, moves `pos` past what it read; when it does not, `pos` is left
// where it was.
namespace jsonrules {
std::optional<std::string> jsonString(std::string_view text, std::size_t& pos);
// The characters of a literal up to the first one that no string character rule takes.
std::string jsonStringChars(std::string_view text, std::size_t& pos);
std::optional<std::string> jsonStringChar(std::string_view text, std::size_t& pos);  // one character, UTF-8
std::optional<char32_t> escapedChar(std::string_view text, std::size_t& pos);
std::optional<char32_t> unicodeChar(std::string_view text, std::size_t& pos);
std::optional<std::string> countHex(std::string_view text, std::size_t& pos, std::int64_t count);
std::optional<Json> jsonBool(std::string_view text, std::size_t& pos);
std::optional<Json> jsonNull(std::string_view text, std::size_t& pos);
std::optional<Json> jsonNumber(std::string_view text, std::size_t& pos);
bool comma(std::string_view text, std::size_t& pos);
// One value of any kind, containers included (read without recursion).
std::optional<Json> jsonValue(std::string_view text, std::size_t& pos);
std::optional<Json> jsonObject(std::string_view text, std::size_t& pos);
std::optional<Json> jsonArray(std::string_view text, std::size_t& pos);
std::optional<JMember> jsonPair(std::string_view text, std::size_t& pos);
}  // namespace jsonrules

// The whole text as one integer literal (white space before it, nothing after it; sign,
// parentheses, 0x and 0o; wrapped modulo 2^64), or the default.
std::int64_t readIntDefault(std::int64_t fallback, const std::optional<std::string>& text);

}  // namespace accelerator
