#include "corvane/core/program_main.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

namespace corvane {

namespace {

// Writes out what is buffered for standard output. An answer that could not be written (a
// full disk, a closed file) is no success: the caller would take a lost or cut answer for the
// whole one, so the run ends with status 1 and says why.
int flushOutput(const std::string& program, int status) {
  errno = 0;
  std::cout.flush();
  std::fflush(stdout);
  if (!std::cout.fail() && !std::ferror(stdout)) return status;
  const int error = errno;
  std::cerr << program << ": cannot write standard output";
  if (error != 0) std::cerr << ": " << std::strerror(error);
  std::cerr << '\n';
  return status == 0 ? 1 : status;
}

}  // namespace

int runProgram(const char* program, int argc, char** argv, const std::function<int(const std::vector<std::string>&)>& body) {
  std::ios::sync_with_stdio(false);
  // The name under which the program was started, its directory removed.
  std::string name = program;
  if (argc > 0 && argv[0] && *argv[0]) {
    name = argv[0];
    if (const auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  }
  program = name.c_str();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  try {
    return flushOutput(name, body(args));
  } catch (const ProgramExit& e) {
    std::cout.flush();
    std::cerr << program << ": " << e.detail << '\n';
    return e.status;
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << program << ": " << e.what() << '\n';
    return 1;
  } catch (...) {
    std::cout.flush();
    std::cerr << program << ": unexpected failure\n";
    return 1;
  }
}

}  // namespace corvane
