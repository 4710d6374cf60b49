#pragma once
// The health report: the active provider and whether it has a key, the providers that have
// keys, and which sibling programs lie beside the connector. Built anew on every call; it
// shows only whether keys exist, never their content.
#include "corvane/json/json.hpp"

namespace connector {

corvane::json::Value healthValue();
// The report's JSON text, then a line feed, on standard output.
void printStatus();

}  // namespace connector
