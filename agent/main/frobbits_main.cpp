#include <iostream>

#include "corvane/core/program_main.hpp"

int main(int argc, char** argv) {
  return corvane::runProgram("frobbits", argc, argv, [](const std::vector<std::string>& args) -> int {
    if (args.empty()) throw corvane::ProgramExit{"user error (missing plinx option)"};
    std::cout << "unknown frobbits option: " << args[0] << '\n';
    return 0;
  });
}
