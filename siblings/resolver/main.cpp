// Stand-in program resolver: "resolve-program-path <authority> <consumer> <name>" prints the
// path mapped to <name>. The map is the file named by <authority> when that is a file, else
// <world>/programs.map ("name=path" lines, "#" comments). A queued reply wins over the map,
// for the odd answers a test needs (CRLF, quotes, a blank first line, a failure).
#include <iostream>

#include "corvane/core/files.hpp"
#include "corvane/core/program_main.hpp"
#include "standin.hpp"

int main(int argc, char** argv) {
  return corvane::runProgram("resolver", argc, argv, [](const std::vector<std::string>& args) -> int {
    namespace standin = corvane::standin;
    standin::recordCall("resolver", args);
    if (args.size() != 4 || args[0] != "resolve-program-path") {
      std::cerr << "usage: resolver resolve-program-path <authority> <consumer> <name>\n";
      return 2;
    }
    if (auto queued = standin::nextReply("resolver")) return standin::emit(*queued);
    const auto& name = args[3];
    const std::filesystem::path map =
        corvane::files::isFile(args[1]) ? std::filesystem::path(args[1]) : standin::worldDirectory() / "programs.map";
    if (!corvane::files::isFile(map)) {
      std::cerr << "resolver: cannot read the program map " << map.string() << '\n';
      return 1;
    }
    for (const auto& [key, path] : standin::readNameMap(map)) {
      if (key == name) {
        std::cout << path << '\n';
        return 0;
      }
    }
    std::cerr << "resolver: no program named " << name << '\n';
    return 1;
  });
}
