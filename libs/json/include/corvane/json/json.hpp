#pragma once
// JSON for the connector, mirelant and the agent, on nlohmann-json's value model.
//
// The one writer (dump, write): compact, with no white space between tokens; object members
// in ascending order of their keys' UTF-8 bytes (that is, of their code points); strings as
// UTF-8 with exactly the escapes \" \\ \n \r \t and \u00xx (lower-case hexadecimal) for every
// other code below U+0020, so backspace and form feed get no short form, while the solidus,
// DEL and every non-ASCII character are written as their bytes; integers in decimal; reals
// from their shortest round-trip digits: an integral value with no point (1, 100), fixed
// notation for magnitudes from 0.1 to below 10^7 (0.2, 1234567.5), exponent notation
// otherwise (5.0e-2, 1.23456785e7); zero is 0, and a NaN or an infinity is null.
#include <nlohmann/json.hpp>
#include <cstdint>
#include <string>
#include <string_view>

#include "corvane/core/result.hpp"

namespace corvane::json {

using Value = nlohmann::json;

// Arrays and objects nest at most this deep; the writer recurses, so deeper text from outside
// is refused when it is read.
inline constexpr std::size_t kMaxDepth = 512;

// Which of two members with one key an object keeps when it is read.
enum class RepeatedKeys {
  LastWins,   // the later member replaces the earlier one
  FirstWins,  // the first member counts; later ones are read and dropped
};

// Reads exactly one standard JSON value from UTF-8 text (white space around it, nothing else; no
// comments, no trailing commas). A failure describes the first error. Of two members with one
// key the last survives unless the mode says otherwise.
Result<Value> parse(std::string_view text, RepeatedKeys repeated = RepeatedKeys::LastWins);
// True when the text begins with one whole JSON value and more than white space follows it,
// which parse refuses too: it tells trailing garbage from a text that is no JSON.
bool holdsTrailingGarbage(std::string_view text);

// The written form of a value.
std::string dump(const Value& value);
// The same, appended to `out`, so that callers can write brackets and commas around values
// straight into one output.
void write(std::string& out, const Value& value);
void writeString(std::string& out, std::string_view utf8Text);
void writeInteger(std::string& out, std::int64_t value);
void writeReal(std::string& out, double value);

// An indented form for people to read (nlohmann's layout); not the wire form.
std::string dumpPretty(const Value& value, int indent = 2);

}  // namespace corvane::json
