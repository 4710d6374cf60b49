// A scripted program for any sibling a test needs (the frobbits program, for one): answers every
// run with the next queued reply, and records its working folder and descriptors when asked.
#include "corvane/core/program_main.hpp"
#include "standin.hpp"

int main(int argc, char** argv) {
  return corvane::runProgram("scripted", argc, argv, [](const std::vector<std::string>& args) {
    corvane::standin::recordProcess("scripted");
    return corvane::standin::answerFromQueue("scripted", args);
  });
}
