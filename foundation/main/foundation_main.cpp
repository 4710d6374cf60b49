/*
 * Passes the command words to dispatch, with standard output as its stream, under runProgram's
 * control.
 */
#include <iostream>

#include "corvane/core/program_main.hpp"
#include "foundation_program/dispatch.hpp"

int main(int argc, char** argv) {
  return corvane::runProgram("corvane-foundation", argc, argv, [](const std::vector<std::string>& words) {
    return corvane::foundation_program::dispatch(words, std::cout);
  });
}
