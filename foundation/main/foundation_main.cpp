#include <iostream>

#include "corvane/core/program_main.hpp"

int main(int argc, char** argv) {
  return corvane::runProgram("corvane-foundation", argc, argv, [](const std::vector<std::string>& args) -> int {
    if (args.empty()) throw corvane::ProgramExit{"user error (missing corvane-foundation option)"};
    std::cout << "\"unknown corvane-foundation option: " << args[0] << "\"\n";
    return 0;
  });
}
