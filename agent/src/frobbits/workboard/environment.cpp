/*
 * Prepares the evaluation root for work and keeps the workboard's rows in step with the known
 * jobs, both catalogued and submitted. Readiness makes the folders, adds a seed row for each job
 * without one, then sees to the profiles, the ledgers and the returns folder. The setup command
 * reports on that result, and a job update runs the same steps on a board opened for change, so
 * seeds and update share one commit. Job lists are built the other way round, by laying row
 * statuses over the jobs, while events go to a log of their own.
 */
#include "frobbits/workboard/environment.hpp"

#include <stdexcept>
#include <unordered_set>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/academy/progression_ledger.hpp"
#include "frobbits/assessments/io.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/fixtures.hpp"
#include "frobbits/notebook.hpp"
#include "frobbits/workboard/board.hpp"
#include "frobbits/workboard/collect.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/dynamic_jobs.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workboard/return_files.hpp"
#include "frobbits/workflow/store.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::workboard {

namespace {

// The seed rows of the candidates (catalogue, then submitted) whose id no row has. Only the
// candidates' ids are kept while the rows are passed over, so the check costs memory by jobs.
template <class Rows>
std::vector<WorkboardRow> missingSeedRows(const Rows& forEachRowId, const std::vector<WorldJob>& submitted) {
  // Starts with every candidate id and strikes out those that have a row: candidates A, B and C
  // with rows for A and C leave B. The set holds views into the two job lists, so both must stay
  // unchanged until the seeds are built.
  std::unordered_set<std::string_view> missing;
  for (const auto* list : {&jobs(), &submitted})
    for (const auto& job : *list) missing.insert(job.jobId);
  // The visitor's answer tells the caller whether to go on; false means no candidate is left to
  // look for, so the remaining rows need not be visited.
  forEachRowId([&](std::string_view id) {
    missing.erase(id);
    return !missing.empty();
  });
  std::vector<WorkboardRow> seeds;
  // Walks the lists again instead of the set, whose order is unspecified, so that seeds come out
  // in catalogue order and then in order of submission.
  for (const auto* list : {&jobs(), &submitted})
    for (const auto& job : *list)
      if (missing.contains(job.jobId)) seeds.push_back(catalogWorkboardRow(job));
  return seeds;
}

// Serves the rewrite under the lock, where the rows are a plain list.
std::vector<WorkboardRow> missingSeedRowsOf(const std::vector<WorkboardRow>& rows, const std::vector<WorldJob>& submitted) {
  return missingSeedRows(
      [&](const auto& visit) {
        for (const auto& row : rows)
          if (!visit(row.rowJobId)) return;
      },
      submitted);
}

// Serves an open board and asks it for ids alone, not for whole rows.
std::vector<WorkboardRow> missingSeedRowsOf(const BoardContext& board, const std::vector<WorldJob>& submitted) {
  return missingSeedRows(
      [&](const auto& visit) {
        for (std::size_t i = 0; i < board.size(); ++i)
          if (!visit(board.jobIdOf(i))) return;
      },
      submitted);
}

// Seeds the board's missing rows: into the board for its commit (Change), or at once under
// the board's lock, deciding again on what stands there then (Read).
corvane::Result<void> seedBoardFromCatalog(BoardContext& board) {
  const auto& read = board.submittedJobs();
  // A submitted store that cannot be read stops the seeding before anything is written, the
  // catalogue's seeds included.
  if (!read) return corvane::fail(read.error());
  const auto& submitted = read.value();
  auto seeds = missingSeedRowsOf(board, submitted);
  if (seeds.empty()) return corvane::success();
  if (board.access() == BoardAccess::Read) {
    auto written = changeWorkboardRows([&](std::vector<WorkboardRow>& current) -> corvane::Result<bool> {
      // Another command may have added rows since the board was read. If the board lacked B and C
      // and B has been stored meanwhile, only C is written; if both are there, false leaves the
      // file alone.
      auto now = missingSeedRowsOf(current, submitted);
      if (now.empty()) return false;
      current.insert(current.end(), std::make_move_iterator(now.begin()), std::make_move_iterator(now.end()));
      return true;
    });
    if (!written) return written;
  }
  // The board takes its seeds in both modes: after a Read so that its user sees them without
  // reading again, in a Change so that the commit has them to write.
  for (const auto& seed : seeds) board.append(seed);
  return corvane::success();
}

}  // namespace

// Resolves the root first, so an unusable root is reported before the board is opened.
corvane::Result<std::string> ensureWorkboardReady() {
  auto root = frobbit::frobbitsEvaluationRootPath();
  if (!root) return corvane::fail(root.error());
  auto board = BoardContext::open(BoardAccess::Read);
  if (!board) return corvane::fail(board.error());
  return ensureWorkboardReady(board.value());
}

corvane::Result<std::string> ensureWorkboardReady(BoardContext& board) {
  // Has to come first: rewriting the workboard makes no folder, and the seeding below may do just
  // that.
  auto root = frobbit::ensureFrobbitsEnvironmentDirs();
  if (!root) return corvane::fail(root.error());
  // On a board opened for Change this adds the seeds in memory only, so the caller must still
  // commit to store them.
  if (auto seeded = seedBoardFromCatalog(board); !seeded) return corvane::fail(seeded.error());
  // A command that has read the stored profiles already hands them in; they stand as read.
  if (!board.agents()) {
    auto profiles = seededOperatorProfiles();
    if (!profiles) return corvane::fail(profiles.error());
    board.setAgents(std::move(profiles).value());
  }
  if (auto store = workflow::ensureWorkflowStore(); !store) return corvane::fail(store.error());
  if (auto notebook = workflow::store::ensureLedger("design-notebook.tsv", notebookHeader); !notebook)
    return corvane::fail(notebook.error());
  auto returns = workboardReturnsDirPath();
  if (!returns) return corvane::fail(returns.error());
  // A folder that cannot be made throws, while the failures above come back as results; callers
  // have to expect both.
  if (auto made = corvane::files::ensureDirectory(returns.value()); !made) throw std::runtime_error(made.error());
  return root.value();
}

// Answers with report text even when readiness fails, in which case no fixtures are seeded.
std::string environmentSetupRoute(const FixtureSeeder& seedFixtures) {
  auto ready = ensureWorkboardReady();
  if (!ready) return "environment-setup: failed\nerror: " + ready.error() + "\n";
  const std::string& root = ready.value();
  // A path that cannot be resolved shows as "unavailable" in its own line and does not undo the
  // setup that has just succeeded.
  const auto shown = [](const corvane::Result<std::string>& path) { return path ? path.value() : "unavailable"; };
  const std::string workboardPath = shown(frobbit::frobbitsWorkboardPath());
  const std::string evidence = shown(frobbit::frobbitsEvidenceDirPath());
  const std::string returns = shown(workboardReturnsDirPath());
  const std::string agents = shown(operatorProfilesPath());
  const std::string assessed = shown(assessments::operatorAssessmentsLogPath());
  const std::string progression = shown(academy::progressionAttemptsPath());
  // Runs after readiness, so the folders exist by then. A failure here appears only in the
  // fixtures line; the report still opens with "environment-setup: ok".
  const auto fixtures = seedFixtures();

  std::string report = "environment-setup: ok\nroot: " + root + "\n";
  report += "manifest: " + corvane::paths::join(root, "manifest.txt") + "\n";
  report += "workboard: " + workboardPath + "\nagents: " + agents + "\nevidence: " + evidence + "\nreturns: " + returns +
            "\noperator-assessments: " + assessed + "\nprogression: " + progression + "\n";
  // Each name serves as both label and file name, so "workflows" prints the path of
  // "workflows.tsv" under the root. The paths are only composed here, not checked for existence.
  for (const char* name : {"workflows", "workflow-stages", "workflow-plans", "workflow-transitions",
                           "workflow-workboard-links", "firm-academy-attempts", "institution-state"})
    report += std::string(name) + ": " + corvane::paths::join(root, std::string(name) + ".tsv") + "\n";
  report += "design-notebook: " + corvane::paths::join(root, "design-notebook.tsv") + "\n";
  report += fixtures ? renderFixtureStatus(fixtures.value()) : "fixtures: failed (" + fixtures.error() + ")";
  report += "\nnext: frobbits workboard\n";
  return report;
}

// Adds rows only: unlike ensureWorkboardReady it makes no folders, profiles or ledgers.
corvane::Result<void> seedWorkboardFromCatalog() {
  auto board = BoardContext::open(BoardAccess::Read);
  if (!board) return corvane::fail(board.error());
  return seedBoardFromCatalog(board.value());
}

StatusOverlay statusOverlay(const std::vector<WorkboardRow>& rows) {
  StatusOverlay overlay;
  overlay.firstStatus.reserve(rows.size());
  // try_emplace keeps the entry already there, so of two rows for one job, "running" and then
  // "failed", the overlay holds "running".
  for (const auto& row : rows) overlay.firstStatus.try_emplace(row.rowJobId, row.rowStatus);
  return overlay;
}

// A job without a row keeps the status it came with, which is "open" for a submitted one.
WorldJob applyWorkboardRow(const StatusOverlay& overlay, WorldJob job) {
  if (auto it = overlay.firstStatus.find(job.jobId); it != overlay.firstStatus.end()) job.jobStatus = it->second;
  return job;
}

std::vector<WorldJob> mergedJobsIO() {
  auto board = BoardContext::open(BoardAccess::Read);
  // If the board cannot be opened, the list is still built, from no rows, and the jobs keep their
  // own statuses.
  if (!board) return mergedJobsWith({});
  return mergedJobsFrom(board.value());
}

std::vector<WorldJob> mergedJobsWith(const std::vector<WorkboardRow>& rows) {
  auto submitted = readDynamicJobs();
  const StatusOverlay overlay = statusOverlay(rows);
  std::vector<WorldJob> merged;
  merged.reserve(jobs().size() + (submitted ? submitted->size() : 0));
  for (const auto& job : jobs()) merged.push_back(applyWorkboardRow(overlay, job));
  // When the submitted store cannot be read, the result holds the catalogue's jobs alone and
  // carries no message about it.
  if (submitted)
    for (auto& job : submitted.value()) merged.push_back(applyWorkboardRow(overlay, std::move(job)));
  return merged;
}

std::string workboardOutcomeStatus(std::string_view result) {
  const auto output = quarnResultOutput(result);
  // Searches the extracted output if there is one, else the whole text. Lower-casing lets "STATUS:
  // Blocked" match "status: blocked".
  const std::string subject = corvane::unicode::toLower(output ? std::string_view(*output) : result);
  // The order of this table decides, not the position in the text: a result holding
  // "status=blocked" first and "status=done" later is "completed".
  static constexpr std::pair<std::string_view, std::string_view> tests[] = {
      {"status=done", "completed"},
      {"status: done", "completed"},
      {"status=blocked", "blocked"},
      {"status: blocked", "blocked"},
  };
  for (const auto& [sought, status] : tests)
    if (subject.find(sought) != std::string::npos) return std::string(status);
  // Text that names neither status, the empty text included, counts as "returned", which
  // feedbackScore rates like "completed".
  return "returned";
}

corvane::Result<void> updateWorkboardJob(std::string_view jobId, const std::function<WorkboardRow(WorkboardRow)>& change) {
  // One read under the board's lock serves readiness, the search and the change; the seed rows
  // readiness adds are written with the change, in one rewrite.
  auto board = BoardContext::open(BoardAccess::Change);
  if (!board) return corvane::fail(board.error());
  if (auto ready = ensureWorkboardReady(board.value()); !ready) return corvane::fail(ready.error());
  bool found = false;
  // Does not stop at the first match: with duplicate rows for one id, each is changed, and
  // `change` runs once for each of them. A callback that keeps state must allow for that, as the
  // operator lookup in dispatch.cpp does.
  for (std::size_t i = 0; i < board->size(); ++i) {
    if (board->jobIdOf(i) != jobId) continue;
    board->replace(i, change(board->row(i).owned()));
    found = true;
  }
  // Commits before the missing job is reported, so seed rows added by readiness are stored even
  // when the id is unknown. A failed commit is reported in preference to the missing job.
  if (auto written = board->commit(); !written) return written;
  if (!found) return corvane::fail("workboard job not found: " + std::string(jobId));
  return corvane::success();
}

std::string currentStamp() { return workflow::store::currentWorkflowStamp(); }

corvane::Result<std::string> workboardEventsPath() { return frobbit::frobbitsRootEntry("workboard-events.log"); }

// Folder and path problems come back as a result, but a failed append throws, so a caller that
// discards the result can still be interrupted.
corvane::Result<void> appendWorkboardEvent(std::string_view stamp, std::string_view jobId, std::string_view status,
                                           std::string_view operatorName, std::string_view evidenceRef,
                                           std::string_view notes) {
  if (auto dirs = frobbit::ensureFrobbitsEnvironmentDirs(); !dirs) return corvane::fail(dirs.error());
  auto path = workboardEventsPath();
  if (!path) return corvane::fail(path.error());
  // Cleaning each value keeps the block's line structure intact: a note "a\n---" is written as "a
  // ---" and cannot end the block early.
  const std::string block = "--- FROBBITS_WORKBOARD_EVENT ---\njob-id: " + tsvField(jobId) + "\nstatus: " +
                            tsvField(status) + "\noperator: " + tsvField(operatorName) + "\ntimestamp: " +
                            tsvField(stamp) + "\nevidence-ref: " + tsvField(evidenceRef) + "\nnotes: " +
                            tsvField(notes) + "\n---\n";
  // One locked append per block, so blocks of concurrent commands never interleave.
  if (auto appended = corvane::files::lockedAppend(path.value(), block); !appended)
    throw std::runtime_error(appended.error());
  return corvane::success();
}

}  // namespace frobbits::workboard
