#pragma once
// Frobbits.Workboard.Submit: how jobs enter the world while the system runs. The commands
// `submit-job` (one job as eight arguments) and `submit-jobs-file` (a file in the store's
// format) parse their jobs and hand them to `admitJobs`, the one admission step that other
// subsystems use too. Admission refuses ids that are already known, appends the new jobs to
// "world-jobs.tsv" and gives each its workboard row; from then on they are matched, assigned and
// dispatched like catalogue jobs.
#include <string>
#include <string_view>
#include <vector>

#include "frobbits/types.hpp"

namespace frobbits::workboard {

// `submit-job <job-id> <rank> <reward> <call-budget> <risk> <skills-csv> <title> <deliverable>`.
std::string submitWorldJobRoute(const std::vector<std::string>& arguments);
// `submit-jobs-file <tsv-path>`.
std::string submitWorldJobsFileRoute(const std::string& path);
// Parses every row (the first failure is the answer, and nothing is touched), then admits the
// jobs under "submit-job".
std::string submitRows(const std::vector<std::string>& rows);
// Readiness, then, under the store's lock: the batch without repeated ids, refused whole when
// it is empty or when an id is already known, else appended; then the workboard rows. The
// report opens with `commandWord`.
std::string admitJobs(std::string_view commandWord, const std::vector<WorldJob>& jobs);

}  // namespace frobbits::workboard
