#pragma once
// The command line of corvane-local-connector: one process, one command.
#include <string>
#include <string_view>
#include <vector>

namespace connector {

std::string_view usage();
// Runs the command the arguments name (compared whole, case included); a line that names
// none raises the usage line as a user error. Returns the exit status.
int dispatch(const std::vector<std::string>& args);

}  // namespace connector
