#include "corvane/core/program_main.hpp"

#include <cstdio>
#include <exception>
#include <iostream>

namespace corvane {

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
    const int status = body(args);
    std::cout.flush();
    return status;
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
