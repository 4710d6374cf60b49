// Stand-in for Quarn, the batch dispatcher: answers every run with the next queued reply.
#include "corvane/core/program_main.hpp"
#include "standin.hpp"

int main(int argc, char** argv) {
  return corvane::runProgram("quarn", argc, argv, [](const std::vector<std::string>& args) {
    return corvane::standin::answerFromQueue("quarn", args);
  });
}
