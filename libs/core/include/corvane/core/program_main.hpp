#pragma once
// The wrapper every program's main runs in: an error that escapes prints
// "<program>: <detail>" on standard error and exits 1; nothing aborts.
#include <functional>
#include <string>
#include <vector>

namespace corvane {

// Thrown (only) to end a program with a message and exit status 1 from deep inside start-up.
struct ProgramExit {
  std::string detail;
  int status = 1;
};

// A failure raised with a message text: ends the program with "<program>: user error (<message>)".
inline ProgramExit userError(const std::string& message) { return ProgramExit{"user error (" + message + ")"}; }

// Runs `body` with the arguments after the program name; its return value is the exit status.
int runProgram(const char* program, int argc, char** argv, const std::function<int(const std::vector<std::string>&)>& body);

}  // namespace corvane
