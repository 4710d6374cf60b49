#include "frobbits/workboard/submit.hpp"

#include <array>
#include <unordered_set>

#include "corvane/core/text.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/dynamic_jobs.hpp"
#include "frobbits/workboard/environment.hpp"

namespace frobbits::workboard {

namespace {

constexpr std::string_view kSubmitUsage =
    "submit-job expects <job-id> <pre-frobbit|frobbit|vadire> <reward> <call-budget> <risk> <skills-csv> <title> "
    "<deliverable>";

// The store's column names, in argument order, for naming the argument that is refused.
constexpr std::array<std::string_view, 8> kColumns = {"job-id", "rank", "reward", "call-budget",
                                                      "risk",   "skills", "title", "deliverable"};

std::string twoLines(std::string_view commandWord, std::string_view outcome, const std::string& detail) {
  return std::string(commandWord) + ": " + std::string(outcome) + "\nerror: " + detail;
}

std::string joined(const std::vector<std::string>& ids) {
  std::string out;
  for (const auto& id : ids) {
    if (!out.empty()) out += ',';
    out += id;
  }
  return out;
}

// The id a job's stored row reads back with, the one every later comparison sees.
std::string storedId(const WorldJob& job) { return trimBlock(job.jobId); }

}  // namespace

std::string submitWorldJobRoute(const std::vector<std::string>& arguments) {
  if (arguments.size() != kColumns.size()) return std::string(kSubmitUsage);
  // A TAB or line break inside an argument would shift the columns or forge a second row.
  for (std::size_t i = 0; i < arguments.size(); ++i)
    if (arguments[i].find_first_of("\t\r\n") != std::string::npos)
      return "submit-job: field holds a tab or line break: " + std::string(kColumns[i]);
  return submitRows({intercalateTabs(arguments)});
}

std::string submitRows(const std::vector<std::string>& rows) {
  std::vector<WorldJob> jobs;
  jobs.reserve(rows.size());
  for (const auto& row : rows) {
    auto job = parseWorldJob(row);
    if (!job) return "submit-job: " + job.error();
    // The store's reader takes such a row for its header, so the job would never be seen.
    if (job->jobId.starts_with("job-id")) return "submit-job: invalid dynamic job row: " + row;
    jobs.push_back(std::move(job).value());
  }
  return admitJobs("submit-job", jobs);
}

std::string submitWorldJobsFileRoute(const std::string& path) {
  auto jobs = readWorldJobsFile(path);
  if (!jobs) return "submit-jobs-file: " + jobs.error();
  return admitJobs("submit-jobs-file", jobs.value());
}

std::string admitJobs(std::string_view commandWord, const std::vector<WorldJob>& offered) {
  if (auto ready = ensureWorkboardReady(); !ready) return twoLines(commandWord, "environment not ready", ready.error());
  std::vector<std::string> admittedIds;
  {
    // From the read of the stored jobs to the append nothing else is stored, so two admissions
    // of one new id store it once. The board's own locks are taken outside this one.
    auto held = lockDynamicJobs();
    if (!held) return twoLines(commandWord, "failed", held.error());
    auto stored = readDynamicJobs(held.value());
    if (!stored) return twoLines(commandWord, "environment not ready", stored.error());
    std::unordered_set<std::string> known;
    known.reserve(jobs().size() + stored->size());
    for (const auto& job : jobs()) known.insert(job.jobId);
    for (const auto& job : stored.value()) known.insert(job.jobId);

    std::unordered_set<std::string> seen;
    std::vector<WorldJob> batch;
    std::vector<std::string> collisions;
    for (const auto& job : offered) {
      std::string id = storedId(job);
      if (!seen.insert(id).second) continue;
      if (known.contains(id)) collisions.push_back(id);
      admittedIds.push_back(std::move(id));
      batch.push_back(job);
    }
    if (batch.empty()) return std::string(commandWord) + ": no jobs supplied";
    if (!collisions.empty()) return std::string(commandWord) + ": duplicate job ids: " + joined(collisions);
    if (auto appended = appendDynamicJobs(held.value(), batch); !appended)
      return twoLines(commandWord, "failed", appended.error());
  }
  if (auto seeded = seedWorkboardFromCatalog(); !seeded)
    return twoLines(commandWord, "stored but workboard sync failed", seeded.error());
  return std::string(commandWord) + ": ok\nadmitted: " + std::to_string(admittedIds.size()) +
         "\njob-ids: " + joined(admittedIds) + "\n";
}

}  // namespace frobbits::workboard
