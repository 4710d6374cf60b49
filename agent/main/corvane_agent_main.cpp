// corvane-agent: normalise the command line, answer it, print the report.
#include "corvane/core/program_main.hpp"
#include "corvaneagent.hpp"

int main(int argc, char** argv) {
  return corvane::runProgram("corvane-agent", argc, argv, [](const std::vector<std::string>& args) -> int {
    corvaneagent::dispatch(corvaneagent::normalizeArgs(args));
    return 0;
  });
}
