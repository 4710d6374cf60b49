#include <iostream>

#include "corvane/core/program_main.hpp"

int main(int argc, char** argv) {
  return corvane::runProgram("corvane-local-connector", argc, argv, [](const std::vector<std::string>& args) -> int {
    if (args.empty()) {
      std::cout << "corvane-local-connector: usage: corvane-local-connector serve | health | configure\n";
      return 0;
    }
    std::cout << "unknown corvane-local-connector option: " << args[0] << '\n';
    return 1;
  });
}
