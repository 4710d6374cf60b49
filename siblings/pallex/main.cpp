// Stand-in for Pallex, the planning service: answers every run with the next queued reply.
#include "corvane/core/program_main.hpp"
#include "standin.hpp"

int main(int argc, char** argv) {
  return corvane::runProgram("pallex", argc, argv, [](const std::vector<std::string>& args) {
    return corvane::standin::answerFromQueue("pallex", args);
  });
}
