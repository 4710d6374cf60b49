#pragma once
// Mirelant.cogNimBoundary: the offline check of the answer clean-up on four fixed answers,
// with the token limit every chat request asks for. No key, setting, file or network.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mirelant/commands.hpp"

namespace mirelant {

using CleanUp = std::function<std::string(std::string_view)>;

// The six-line report of the four checks run through `cleanUp` (each line ends in LF). The
// first line is "cog-nim-boundary: ok" whatever the checks give.
std::string cogNimBoundaryReport(const CleanUp& cleanUp);
// The report with the clean-up of the chat call.
std::string cogNimBoundary();

// The rows of `cog-nim-boundary`.
std::vector<CommandRow> cogNimBoundaryRows();

}  // namespace mirelant
