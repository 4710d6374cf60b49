#pragma once
// The console launcher that `corvane-local-connector` runs without arguments.
namespace connector {

// Greets, runs the command loop with the terminal key by key and without its own echo, and
// puts the terminal back at the end, on a failure, and before "serve" takes the process.
void repl();
void replLoop();

}  // namespace connector
