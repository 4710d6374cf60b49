#include <iostream>

#include "corvane/core/program_main.hpp"

int main(int argc, char** argv) {
  return corvane::runProgram("corvane-agent", argc, argv, [](const std::vector<std::string>& args) -> int {
    if (args.empty()) throw corvane::ProgramExit{"user error (missing plinx option)"};
    std::cout << "unknown corvane-agent option: " << args[0] << '\n';
    return 0;
  });
}
