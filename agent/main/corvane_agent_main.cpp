// corvane-agent: normalise the command line, answer it, print the report.
#include "corvane/core/program_main.hpp"
#include "corvane_agent.hpp"

int main(int argc, char** argv) {
  return corvane::runProgram("corvane-agent", argc, argv, [](const std::vector<std::string>& args) -> int {
    corvane_agent::dispatch(corvane_agent::normalizeArgs(args));
    return 0;
  });
}
