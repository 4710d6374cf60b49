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
#include "frobbits/workboard/collect.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/dynamic_jobs.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workboard/return_files.hpp"
#include "frobbits/workflow/store.hpp"
#include "frobbits/workflow/store/codec.hpp"

namespace frobbits::workboard {

namespace {

// The seed rows of the candidates (catalogue, then submitted) whose id no row has.
std::vector<WorkboardRow> missingSeedRows(const std::vector<WorkboardRow>& rows, const std::vector<WorldJob>& submitted) {
  std::unordered_set<std::string_view> ids;
  ids.reserve(rows.size());
  for (const auto& row : rows) ids.insert(row.rowJobId);
  std::vector<WorkboardRow> seeds;
  for (const auto* list : {&jobs(), &submitted})
    for (const auto& job : *list)
      if (!ids.contains(job.jobId)) seeds.push_back(catalogWorkboardRow(job));
  return seeds;
}

}  // namespace

corvane::Result<std::string> ensureWorkboardReady() {
  auto root = frobbit::ensureFrobbitsEnvironmentDirs();
  if (!root) return corvane::fail(root.error());
  if (auto seeded = seedWorkboardFromCatalog(); !seeded) return corvane::fail(seeded.error());
  if (auto profiles = seedOperatorProfilesFromCatalog(); !profiles) return corvane::fail(profiles.error());
  if (auto store = workflow::ensureWorkflowStore(); !store) return corvane::fail(store.error());
  if (auto notebook = workflow::store::ensureLedger("design-notebook.tsv", notebookHeader); !notebook)
    return corvane::fail(notebook.error());
  auto returns = workboardReturnsDirPath();
  if (!returns) return corvane::fail(returns.error());
  if (auto made = corvane::files::ensureDirectory(returns.value()); !made) throw std::runtime_error(made.error());
  return root.value();
}

std::string environmentSetupRoute(const FixtureSeeder& seedFixtures) {
  auto ready = ensureWorkboardReady();
  if (!ready) return "environment-setup: failed\nerror: " + ready.error() + "\n";
  const std::string& root = ready.value();
  const auto shown = [](const corvane::Result<std::string>& path) { return path ? path.value() : "unavailable"; };
  const std::string workboardPath = shown(frobbit::frobbitsWorkboardPath());
  const std::string evidence = shown(frobbit::frobbitsEvidenceDirPath());
  const std::string returns = shown(workboardReturnsDirPath());
  const std::string agents = shown(operatorProfilesPath());
  const std::string assessed = shown(assessments::operatorAssessmentsLogPath());
  const std::string progression = shown(academy::progressionAttemptsPath());
  const auto fixtures = seedFixtures();

  std::string report = "environment-setup: ok\nroot: " + root + "\n";
  report += "manifest: " + corvane::paths::join(root, "manifest.txt") + "\n";
  report += "workboard: " + workboardPath + "\nagents: " + agents + "\nevidence: " + evidence + "\nreturns: " + returns +
            "\noperator-assessments: " + assessed + "\nprogression: " + progression + "\n";
  for (const char* name : {"workflows", "workflow-stages", "workflow-plans", "workflow-transitions",
                           "workflow-workboard-links", "firm-academy-attempts", "institution-state"})
    report += std::string(name) + ": " + corvane::paths::join(root, std::string(name) + ".tsv") + "\n";
  report += "design-notebook: " + corvane::paths::join(root, "design-notebook.tsv") + "\n";
  report += fixtures ? renderFixtureStatus(fixtures.value()) : "fixtures: failed (" + fixtures.error() + ")";
  report += "\nnext: frobbits workboard\n";
  return report;
}

corvane::Result<void> seedWorkboardFromCatalog() {
  auto submitted = readDynamicJobs();
  if (!submitted) return corvane::fail(submitted.error());
  auto rows = readWorkboardRows();
  if (!rows) return corvane::fail(rows.error());
  // On a complete board this read is all there is; only a board that lacks rows takes the lock,
  // and then decides again on what it finds under it.
  if (missingSeedRows(rows.value(), submitted.value()).empty()) return corvane::success();
  return changeWorkboardRows([&](std::vector<WorkboardRow>& current) -> corvane::Result<bool> {
    auto seeds = missingSeedRows(current, submitted.value());
    if (seeds.empty()) return false;
    current.insert(current.end(), std::make_move_iterator(seeds.begin()), std::make_move_iterator(seeds.end()));
    return true;
  });
}

StatusOverlay statusOverlay(const std::vector<WorkboardRow>& rows) {
  StatusOverlay overlay;
  overlay.firstStatus.reserve(rows.size());
  for (const auto& row : rows) overlay.firstStatus.try_emplace(row.rowJobId, row.rowStatus);
  return overlay;
}

WorldJob applyWorkboardRow(const StatusOverlay& overlay, WorldJob job) {
  if (auto it = overlay.firstStatus.find(job.jobId); it != overlay.firstStatus.end()) job.jobStatus = it->second;
  return job;
}

std::vector<WorldJob> mergedJobsIO() {
  auto rows = readWorkboardRows();
  return mergedJobsWith(rows ? rows.value() : std::vector<WorkboardRow>{});
}

std::vector<WorldJob> mergedJobsWith(const std::vector<WorkboardRow>& rows) {
  auto submitted = readDynamicJobs();
  const StatusOverlay overlay = statusOverlay(rows);
  std::vector<WorldJob> merged;
  merged.reserve(jobs().size() + (submitted ? submitted->size() : 0));
  for (const auto& job : jobs()) merged.push_back(applyWorkboardRow(overlay, job));
  if (submitted)
    for (auto& job : submitted.value()) merged.push_back(applyWorkboardRow(overlay, std::move(job)));
  return merged;
}

std::string workboardOutcomeStatus(std::string_view result) {
  const auto output = quarnResultOutput(result);
  const std::string subject = corvane::unicode::toLower(output ? std::string_view(*output) : result);
  static constexpr std::pair<std::string_view, std::string_view> tests[] = {
      {"status=done", "completed"},
      {"status: done", "completed"},
      {"status=blocked", "blocked"},
      {"status: blocked", "blocked"},
  };
  for (const auto& [sought, status] : tests)
    if (subject.find(sought) != std::string::npos) return std::string(status);
  return "returned";
}

corvane::Result<void> updateWorkboardJob(std::string_view jobId, const std::function<WorkboardRow(WorkboardRow)>& change) {
  if (auto ready = ensureWorkboardReady(); !ready) return corvane::fail(ready.error());
  return changeWorkboardRows([&](std::vector<WorkboardRow>& rows) -> corvane::Result<bool> {
    bool found = false;
    for (auto& row : rows) {
      if (row.rowJobId != jobId) continue;
      row = change(std::move(row));
      found = true;
    }
    if (!found) return corvane::fail("workboard job not found: " + std::string(jobId));
    return true;
  });
}

std::string currentStamp() { return workflow::store::currentWorkflowStamp(); }

corvane::Result<std::string> workboardEventsPath() { return frobbit::frobbitsRootEntry("workboard-events.log"); }

corvane::Result<void> appendWorkboardEvent(std::string_view stamp, std::string_view jobId, std::string_view status,
                                           std::string_view operatorName, std::string_view evidenceRef,
                                           std::string_view notes) {
  if (auto dirs = frobbit::ensureFrobbitsEnvironmentDirs(); !dirs) return corvane::fail(dirs.error());
  auto path = workboardEventsPath();
  if (!path) return corvane::fail(path.error());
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
