#pragma once
// JSON for the connector, mirelant and the agent, on nlohmann-json. Objects are written with
// their keys sorted (nlohmann's default object keeps keys ordered).
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "corvane/core/result.hpp"

namespace corvane::json {

using Value = nlohmann::json;

// Parses a whole JSON text; a syntax error is a failure with the parser's detail.
Result<Value> parse(std::string_view text);
// Compact text with sorted keys; invalid UTF-8 in strings is replaced, never thrown on.
std::string dump(const Value& value);
std::string dumpPretty(const Value& value, int indent = 2);

}  // namespace corvane::json
