// corvane-accelerator: the accelerator package's own command line. The first word picks the
// command; its report is printed exactly, and a raised error leaves through the main wrapper.
#include <iostream>

#include "accelerator/command_line.hpp"
#include "corvane/core/program_main.hpp"

int main(int argc, char** argv) {
  return corvane::runProgram("corvane-accelerator", argc, argv, [](const std::vector<std::string>& args) -> int {
    if (args.empty()) throw corvane::userError("missing corvane-accelerator option");
    std::cout << accelerator::go(args.front(), std::vector<std::string>(args.begin() + 1, args.end()));
    return 0;
  });
}
