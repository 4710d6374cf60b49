#pragma once
// Frobbits.Workboard.DynamicJobs: the jobs submitted while the system runs, one row of eight
// TAB-separated columns each in "world-jobs.tsv" under the evaluation root. The store is only
// ever appended, and only by admission. A single malformed row makes the whole read fail, so a
// hand-edited store is never half understood; the append therefore refuses any job whose row
// would not read back as that one job.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/files.hpp"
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

// The row of one job with its line feed: texts and skills cleaned of TAB and line breaks,
// skills joined with ",".
std::string renderWorldJob(const WorldJob& job);

// The store's lock, held from a read of the stored jobs to an append so that nothing is
// stored in between (two admissions of one new id store it once).
struct HeldDynamicJobs {
  corvane::files::FileLock lock;
  std::string path;
};
corvane::Result<HeldDynamicJobs> lockDynamicJobs();
// The stored jobs, read under the held lock.
corvane::Result<std::vector<WorldJob>> readDynamicJobs(const HeldDynamicJobs& held);
// Appends one row per job, in order, in one write; the header only when the append creates the
// file. A job whose id holds a TAB or line break, or whose row would not read back as one job,
// is refused with "invalid dynamic job row: " and the row, and nothing is written.
corvane::Result<void> appendDynamicJobs(const std::vector<WorldJob>& jobs);
corvane::Result<void> appendDynamicJobs(const HeldDynamicJobs& held, const std::vector<WorldJob>& jobs);

}  // namespace frobbits::workboard
