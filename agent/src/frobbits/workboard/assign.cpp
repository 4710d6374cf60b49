#include "frobbits/workboard/assign.hpp"

#include <optional>

#include "corvane/core/files.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/workboard/board.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::workboard {

namespace {

constexpr std::string_view kAssignedNote = "assigned by workboard-assign";

const WorldJob* findJob(const std::vector<WorldJob>& merged, const std::string& jobId) {
  for (const auto& job : merged)
    if (job.jobId == jobId) return &job;
  return nullptr;
}

// The reply to a job that is not open, given its status and the operator its row names.
std::string notOpenReply(const std::string& operatorName, const std::string& jobId, const std::string& status,
                         const std::string& current) {
  if (status == "assigned") {
    if (current == operatorName)
      return "workboard-assign: ok\noperator: " + operatorName + "\njob-id: " + jobId + "\nnote: already assigned\n";
    return "workboard-assign: job not open: " + jobId + " status=assigned operator=" + current;
  }
  return "workboard-assign: job not open: " + jobId + " status=" + status;
}

// Writes what the board holds (the seed rows of readiness, the assignment) and passes the
// reply on.
std::string committed(BoardContext& board, std::string reply) {
  if (auto written = board.commit(); !written) return "workboard-assign: failed\nerror: " + written.error();
  return reply;
}

// The assignment on a board opened for change: readiness, the checks and the change all see
// the one read, and the board's lock is held from the read to the rewrite, so a command that
// took the job meanwhile keeps it.
std::string assignOnBoard(BoardContext& board, const std::string& operatorName, const std::string& jobId) {
  if (auto ready = ensureWorkboardReady(board); !ready) return "workboard-assign: failed\nerror: " + ready.error() + "\n";
  bool known = false;
  for (const auto& agent : *board.agents()) known = known || agent.operatorName == operatorName;
  if (!known) return committed(board, "workboard-assign: unknown agent: " + operatorName);
  const auto merged = mergedJobsFrom(board);
  const WorldJob* job = findJob(merged, jobId);
  if (!job) return committed(board, "workboard-assign: unknown job: " + jobId);
  const std::string& status = job->jobStatus;
  if (status != "open") {
    const auto row = board.firstRow(jobId);
    const std::string current = status == "assigned" && row ? std::string(row->rowOperator) : std::string();
    return committed(board, notOpenReply(operatorName, jobId, status, current));
  }
  const std::string stamp = currentStamp();
  bool found = false;
  for (std::size_t i = 0; i < board.size(); ++i) {
    if (board.jobIdOf(i) != jobId) continue;
    WorkboardRow row = board.row(i).owned();
    row.rowStatus = "assigned";
    row.rowUpdated = stamp;
    row.rowOperator = operatorName;
    row.rowNotes = kAssignedNote;
    board.replace(i, row);
    found = true;
  }
  if (!found) return committed(board, "workboard-assign: failed\nerror: workboard job not found: " + jobId);
  if (auto written = board.commit(); !written) return "workboard-assign: failed\nerror: " + written.error();
  // The event is a record of the change, not part of it: its failure leaves the assignment.
  (void)appendWorkboardEvent(stamp, jobId, "assigned", operatorName, "", kAssignedNote);
  return "workboard-assign: ok\noperator: " + operatorName + "\njob-id: " + jobId +
         "\nnext: frobbits workboard-realize " + jobId + "\n";
}

}  // namespace

std::string workboardAssignRoute(const std::string& operatorName, const std::string& jobId) {
  auto board = BoardContext::open(BoardAccess::Change);
  if (!board) return "workboard-assign: failed\nerror: " + board.error() + "\n";
  return assignOnBoard(board.value(), operatorName, jobId);
}

std::string workboardAutoAssignRoute(const std::string& jobId) {
  // The job is looked up before anything is made: an unknown job leaves the root as it was. A
  // board whose root exists is opened for change, so the choice and the assignment share one
  // read; without a root (or a configuration) the catalogue alone answers, and the assignment
  // reports what is missing.
  std::optional<BoardContext> board;
  if (auto root = frobbit::frobbitsEvaluationRootPath())
    if (auto opened = BoardContext::open(corvane::files::isDirectory(root.value()) ? BoardAccess::Change
                                                                                   : BoardAccess::Read))
      board.emplace(std::move(opened).value());
  const auto merged = board ? mergedJobsFrom(*board) : mergedJobsWith({});
  const WorldJob* found = findJob(merged, jobId);
  if (!found) return "workboard-auto-assign: unknown job: " + jobId;
  const WorldJob job = *found;
  const auto [operators, source] = operatorsForMatchIO();
  const std::string name =
      board ? pickBestOperatorNameForJob(job, operators, *board) : pickBestOperatorNameForJob(job);
  if (name == "unassigned") return "workboard-auto-assign: no operator match for " + jobId;
  // The matched agent's profile as stored: from the profiles just read when they came from the
  // store; otherwise the store is asked (and may not answer).
  std::optional<FrobbitOperator> profile;
  if (source == "persisted") {
    for (const auto& op : operators)
      if (op.operatorName == name) {
        profile = op;
        break;
      }
  } else if (auto stored = agentByNameIO(name)) {
    profile = std::move(stored).value();
  }
  std::string assignment;
  if (board && board->access() == BoardAccess::Change) {
    if (source == "persisted") board->setAgents(operators);
    assignment = assignOnBoard(*board, name, jobId);
  } else {
    board.reset();
    assignment = workboardAssignRoute(name, jobId);
  }
  return "workboard-auto-assign: ok\njob-id: " + jobId + "\noperator: " + name +
         "\nrequired-rank: " + renderRank(job.jobRequiredRank) +
         "\nmatched-status: " + (profile ? renderRank(profile->operatorRank) : std::string("pre-frobbit")) + "\n" +
         assignment + "\n";
}

}  // namespace frobbits::workboard
