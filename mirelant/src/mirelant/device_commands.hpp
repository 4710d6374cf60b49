#pragma once
// Mirelant's device commands: `--corvane` runs the ring device once and shows its pair, and
// `cog-corvane-mode` checks that a live round trip through it looks like a real answer.
#include <string>
#include <utility>
#include <vector>

#include "mirelant/commands.hpp"

namespace mirelant {

// "artifact: " and the artifact, "report: " and the report, each line ended by LF.
std::string deviceReport(const std::pair<std::string, std::string>& result);
// The three lines of the check over one device result: the pair is consistent when the
// report is not "offline", the artifact is not empty and the artifact holds no "escape:".
std::string cogCorvaneReport(const std::pair<std::string, std::string>& result);
// The check over one live round trip on "cog-context" and "cog-charge".
std::string cogCorvaneMode();

// The rows of `--corvane` and `cog-corvane-mode`.
std::vector<CommandRow> deviceRows();

}  // namespace mirelant
