#pragma once
// Frobbits.Workboard.Environment: the readiness step that brings the evaluation root into a
// usable state before most commands, the merged job list every view and command works on,
// the mapping of a finished result to its terminal status, and the one way progress on a job
// is recorded: a stamp, a row update, an event block under the same stamp.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/fixtures.hpp"
#include "frobbits/types.hpp"

namespace frobbits::workboard {

// Root and "evidence" with the manifest, a row for every known job, the agent profiles, the
// workflow ledgers, the design notebook and "returns"; gives the root path. A second call on a
// complete root writes nothing.
corvane::Result<std::string> ensureWorkboardReady();
// The same on a board the command has opened: the seed check looks at the board's rows, the
// seed rows go into the board (a Change board writes them with the command's own change at its
// commit; a Read board writes them at once), and the agent profiles are left in the board.
class BoardContext;
corvane::Result<std::string> ensureWorkboardReady(BoardContext& board);
// `environment-setup` (agent words `init`, `setup`): readiness, then the drill fixtures, and a
// report of where every store lives. `seedFixtures` makes the fixture projects.
using FixtureSeeder = std::function<corvane::Result<std::vector<std::string>>()>;
std::string environmentSetupRoute(const FixtureSeeder& seedFixtures = seedDrillFixtures);
// Adds a seed row for every catalogue and submitted job that has none, after the rows read.
corvane::Result<void> seedWorkboardFromCatalog();

// The status of the first workboard row of each job id.
struct StatusOverlay {
  std::unordered_map<std::string, std::string> firstStatus;
};
StatusOverlay statusOverlay(const std::vector<WorkboardRow>& rows);
// The job with the status of its first row, or unchanged.
WorldJob applyWorkboardRow(const StatusOverlay& overlay, WorldJob job);
// The catalogue jobs, then the submitted jobs, each with its workboard status. Reads only;
// an unreadable store counts as empty.
std::vector<WorldJob> mergedJobsIO();
// The same over rows already read: only the submitted jobs are read.
std::vector<WorldJob> mergedJobsWith(const std::vector<WorkboardRow>& rows);

// "completed", "blocked" or "returned" for a finished result text: its "output" value when one
// is given, else the whole text, lower-cased and searched for "status=done" / "status: done"
// and then "status=blocked" / "status: blocked".
std::string workboardOutcomeStatus(std::string_view result);

// Readiness, then every row of the job id changed by `change`, under one lock on the store;
// "workboard job not found: " and the id when no row has it exactly.
corvane::Result<void> updateWorkboardJob(std::string_view jobId, const std::function<WorkboardRow(WorkboardRow)>& change);
// The ledger codec's currentWorkflowStamp: UTC "%Y-%m-%dT%H:%M:%SZ" from the one clock.
std::string currentStamp();
corvane::Result<std::string> workboardEventsPath();
// Appends one eight-line "--- FROBBITS_WORKBOARD_EVENT ---" block, each value cleaned.
corvane::Result<void> appendWorkboardEvent(std::string_view stamp, std::string_view jobId, std::string_view status,
                                           std::string_view operatorName, std::string_view evidenceRef,
                                           std::string_view notes);

}  // namespace frobbits::workboard
