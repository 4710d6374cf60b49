// Stand-in program resolver: "resolve-program-path <authority> <consumer> <name>" prints the
// path mapped to <name> in <world>/programs.map.
#include <iostream>

#include "corvane/core/program_main.hpp"
#include "standin.hpp"

int main(int argc, char** argv) {
  return corvane::runProgram("resolver", argc, argv, [](const std::vector<std::string>& args) -> int {
    corvane::standin::recordCall("resolver", args);
    if (args.size() != 4 || args[0] != "resolve-program-path") {
      std::cerr << "usage: resolver resolve-program-path <authority> <consumer> <name>\n";
      return 2;
    }
    const auto& name = args[3];
    for (const auto& [key, path] : corvane::standin::readNameMap(corvane::standin::worldDirectory() / "programs.map")) {
      if (key == name) {
        std::cout << path << '\n';
        return 0;
      }
    }
    std::cerr << "resolver: no program named " << name << '\n';
    return 1;
  });
}
