/*
 * Hands the command line to connector::dispatch through the shared program runner.
 */
#include "connector/command_line.hpp"
#include "corvane/core/program_main.hpp"

int main(int argc, char** argv) { return corvane::runProgram("corvane-local-connector", argc, argv, connector::dispatch); }
