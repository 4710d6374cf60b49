/*
 * Reads and extends the store of submitted jobs, one text row per job. Reading resolves the path,
 * checks what stands there, loads the whole text and turns each line that is neither blank nor a
 * header into a job, giving up at the first bad row. Appending runs the other way: every job is
 * rendered and parsed back in memory before the file is touched. A caller whose append depends on
 * what is stored takes the lock first, then reads and appends through the same held object.
 */
#include "frobbits/workboard/dynamic_jobs.hpp"

#include <stdexcept>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "corvane/core/intlex.hpp"

namespace frobbits::workboard {

namespace {

// One literal after trimming. A literal beyond 64 bits makes the row invalid rather than wrapping
// into some other reward or budget.
std::optional<std::int64_t> jobInteger(std::string_view text) { return corvane::intlex::readInteger(trimBlock(text), corvane::intlex::IntMode::Exact); }

// A line the reader skips: blank, or the header (recognised by its first column's name).
bool skippedLine(std::string_view line) {
  // Only the start of the line is compared, so a row whose id is "job-id-7" counts as a header
  // too. renderAppendable uses this same test to refuse such an id, which would otherwise vanish
  // on the next read.
  const std::string_view trimmed = corvane::trimView(line);
  return trimmed.empty() || trimmed.starts_with("job-id");
}

// The rendered rows of all the jobs, or the refusal of the first one that would not read back.
corvane::Result<std::string> renderAppendable(const std::vector<WorldJob>& jobs) {
  std::string rows;
  for (const auto& job : jobs) {
    std::string row = renderWorldJob(job);
    // The rendered row ends in one line feed, which the reader's lines do not carry; cutting it
    // here makes the check see what a later read will see.
    const std::string_view line(row.data(), row.size() - 1);
    // Cleaning an id would store another id than the one admitted.
    const bool idBroken = job.jobId.find_first_of("\t\r\n") != std::string::npos;
    // The three tests catch different things: an id that cleaning would change, a row the reader
    // would pass over, and a row the parser rejects, such as one with an empty title or a call
    // budget of 0.
    if (idBroken || skippedLine(line) || !parseWorldJob(line))
      return corvane::fail("invalid dynamic job row: " + std::string(line));
    rows += row;
  }
  // The text is handed over only once all the jobs have passed, so one refused job keeps its whole
  // batch out of the store.
  return rows;
}

}  // namespace

// The column order is shared with the field indexes in parseWorldJob and the list in
// renderWorldJob, so all three change together. The first name must go on starting with the text
// skippedLine looks for.
const std::string dynamicJobsHeader = "job-id\trank\treward\tcall-budget\trisk\tskills\ttitle\tdeliverable\n";

corvane::Result<std::string> dynamicJobsPath() { return frobbit::frobbitsRootEntry("world-jobs.tsv"); }

std::vector<std::string> splitCommas(std::string_view text) { return parseListField(text); }

// Text that is no integer and a number out of range both give nothing: "0" passes, "-1" and "x" do
// not.
std::optional<std::int64_t> readNonnegative(std::string_view text) {
  auto v = jobInteger(text);
  if (v && *v >= 0) return v;
  return std::nullopt;
}

// Zero is refused here, so "1" is the smallest value accepted; the call budget is read this way.
std::optional<std::int64_t> readPositive(std::string_view text) {
  auto v = jobInteger(text);
  if (v && *v > 0) return v;
  return std::nullopt;
}

corvane::Result<WorldJob> parseWorldJob(std::string_view row) {
  const auto f = splitTabs(row);
  // Must come before any field is indexed. Empty fields count, so a row without skills still needs
  // all seven TABs.
  if (f.size() != 8) return corvane::fail("dynamic job row expects 8 tab-separated fields: " + std::string(row));
  const auto invalid = [&] { return corvane::fail("invalid dynamic job row: " + std::string(row)); };
  std::string id = trimBlock(f[0]), title = trimBlock(f[6]), deliverable = trimBlock(f[7]);
  if (id.empty() || title.empty() || deliverable.empty()) return invalid();
  const auto rank = parseRank(trimBlock(f[1]));
  if (!rank) return invalid();
  const auto reward = readNonnegative(f[2]);
  if (!reward) return invalid();
  const auto budget = readPositive(f[3]);
  if (!budget) return invalid();
  const auto risk = readNonnegative(f[4]);
  if (!risk) return invalid();
  // The row has no status column, so each job starts as "open"; applyWorkboardRow later lays the
  // workboard's status over it. The members follow the order of WorldJob, not of the columns: the
  // title is the seventh field but the second member.
  return WorldJob{std::move(id), std::move(title), "open", *rank, splitCommas(f[5]), *reward, *budget, *risk,
                  std::move(deliverable)};
}

corvane::Result<std::vector<WorldJob>> readWorldJobsFile(const std::string& path) {
  // A missing file is an error for a caller that names one, whereas readStoreAt answers that case
  // itself before it calls this.
  if (!corvane::files::isFile(path)) return corvane::fail("job file not found: " + path);
  const std::string text = readFileStrict(path);
  std::vector<WorldJob> jobs;
  for (const std::string_view line : corvane::lineFeedLines(text)) {
    if (skippedLine(line)) continue;
    auto job = parseWorldJob(line);
    // Jobs already parsed are discarded with the failure, so a caller never gets a partial list.
    if (!job) return corvane::fail(job.error());
    jobs.push_back(std::move(job.value()));
  }
  return jobs;
}

namespace {

// The store at `path`: no file gives no jobs; anything but a regular file there ends the command.
corvane::Result<std::vector<WorldJob>> readStoreAt(const std::string& path) {
  // Three outcomes: something other than a regular file throws, a missing file is an empty store,
  // and a regular file is parsed.
  auto exists = corvane::files::regularFileOrMissing(path);
  if (!exists) throw std::runtime_error(exists.error());
  if (!exists.value()) return std::vector<WorldJob>{};
  return readWorldJobsFile(path);
}

}  // namespace

corvane::Result<std::vector<WorldJob>> readDynamicJobs() {
  auto path = dynamicJobsPath();
  if (!path) return corvane::fail(path.error());
  return readStoreAt(path.value());
}

// The inverse of parseWorldJob, except that the status is not stored. An id "a\tb" comes out as "a
// b", which keeps the field count at eight but changes the id; that is why renderAppendable
// inspects the id itself.
std::string renderWorldJob(const WorldJob& job) {
  std::vector<std::string> skills;
  skills.reserve(job.jobSkills.size());
  for (const auto& skill : job.jobSkills) skills.push_back(tsvField(skill));
  return intercalateTabs({tsvField(job.jobId), renderRank(job.jobRequiredRank), std::to_string(job.jobReward),
                          std::to_string(job.jobComputeBudget), std::to_string(job.jobRisk), listField(skills),
                          tsvField(job.jobTitle), tsvField(job.jobDeliverable)}) +
         "\n";
}

corvane::Result<HeldDynamicJobs> lockDynamicJobs() {
  auto path = dynamicJobsPath();
  if (!path) return corvane::fail(path.error());
  auto lock = corvane::files::FileLock::acquire(path.value());
  if (!lock) return corvane::fail(lock.error());
  // The lock moves into the result together with the path it was taken for, so a later read and
  // append work on the very file that is locked.
  return HeldDynamicJobs{std::move(lock).value(), std::move(path).value()};
}

corvane::Result<std::vector<WorldJob>> readDynamicJobs(const HeldDynamicJobs& held) { return readStoreAt(held.path); }

// Locks around the append alone. A decision based on an earlier read is not covered; that needs
// lockDynamicJobs and the overload below.
corvane::Result<void> appendDynamicJobs(const std::vector<WorldJob>& jobs) {
  auto held = lockDynamicJobs();
  if (!held) return corvane::fail(held.error());
  return appendDynamicJobs(held.value(), jobs);
}

corvane::Result<void> appendDynamicJobs(const HeldDynamicJobs& held, const std::vector<WorldJob>& jobs) {
  auto rows = renderAppendable(jobs);
  if (!rows) return corvane::fail(rows.error());
  // An empty list ends in success before the append, which could otherwise create the file.
  if (jobs.empty()) return corvane::success();
  // A file-system failure is reported like a refusal: the admission says it failed and why.
  return corvane::files::appendHoldingLock(held.lock, held.path, rows.value(), dynamicJobsHeader,
                                           corvane::files::HeaderRule::OnCreate);
}

}  // namespace frobbits::workboard
