// A scripted program for any sibling a test needs (the frobbits program, for one): answers every
// run with the next queued reply.
#include "corvane/core/program_main.hpp"
#include "standin.hpp"

int main(int argc, char** argv) {
  return corvane::runProgram("scripted", argc, argv, [](const std::vector<std::string>& args) {
    return corvane::standin::answerFromQueue("scripted", args);
  });
}
