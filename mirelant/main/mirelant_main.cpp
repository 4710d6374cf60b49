/*
 * Passes the command line and runMain to runProgram under the name "mirelant".
 */
#include "corvane/core/program_main.hpp"
#include "mirelant/startup.hpp"

int main(int argc, char** argv) { return corvane::runProgram("mirelant", argc, argv, mirelant::runMain); }
