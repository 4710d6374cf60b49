// frobbits: the worker command surface alone. Its arguments go unsplit to the router.
#include <iostream>

#include "corvane/core/program_main.hpp"
#include "frobbits/routes.hpp"

int main(int argc, char** argv) {
  return corvane::runProgram("frobbits", argc, argv, [](const std::vector<std::string>& args) -> int {
    std::cout << frobbits::dispatchReplArgs(args) << '\n';
    std::cout.flush();
    return 0;
  });
}
