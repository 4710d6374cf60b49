#pragma once
// Frobbits.Workboard.DynamicJobs, the reading side: the jobs submitted while the system runs,
// one row of eight TAB-separated columns each in "world-jobs.tsv" under the evaluation root.
// (Appending belongs to job submission.) A single malformed row makes the whole read fail,
// so a hand-edited store is never half understood.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits::workboard {

// The header line, with its line feed.
extern const std::string dynamicJobsHeader;

corvane::Result<std::string> dynamicJobsPath();
// Cut at ",", each piece trimmed, empty pieces dropped.
std::vector<std::string> splitCommas(std::string_view text);
// One integer literal (trimmed first): at least 0 / above 0.
std::optional<std::int64_t> readNonnegative(std::string_view text);
std::optional<std::int64_t> readPositive(std::string_view text);
// A job of status "open", or "dynamic job row expects 8 tab-separated fields: " /
// "invalid dynamic job row: " followed by the row.
corvane::Result<WorldJob> parseWorldJob(std::string_view row);
// Every row of the file at `path` (blank and header lines skipped), or the first row's message,
// or "job file not found: " and the path.
corvane::Result<std::vector<WorldJob>> readWorldJobsFile(const std::string& path);
// The submitted jobs in file order; no file gives none.
corvane::Result<std::vector<WorldJob>> readDynamicJobs();

}  // namespace frobbits::workboard
