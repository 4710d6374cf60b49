#include "frobbits/workboard/profiles.hpp"

#include "frobbits/workboard/board.hpp"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "corvane/core/files.hpp"
#include "frobbits/routes/match.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/board.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::workboard {

using corvane::fail;
using corvane::Result;

namespace {

constexpr std::string_view kMarker = "profile-applied";

bool isAmong(std::string_view status, const std::vector<std::string>& words) {
  return std::find(words.begin(), words.end(), status) != words.end();
}

bool isCompleted(std::string_view status) { return isAmong(status, profileCompletedStatuses); }
bool isFailed(std::string_view status) { return isAmong(status, profileFailedStatuses); }

// Counts are stored as read; one more on the largest wraps as 64-bit two's complement does
// instead of being undefined.
std::int64_t countOneMore(std::int64_t count) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(count) + 1u);
}

}  // namespace

const std::vector<std::string>& profileTerminalStatuses() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> all = profileCompletedStatuses;
    all.insert(all.end(), profileFailedStatuses.begin(), profileFailedStatuses.end());
    return all;
  }();
  return words;
}

std::int64_t adjustReliabilityForTerminal(std::int64_t reliability, std::string_view status) {
  if (isCompleted(status)) return reliability < 98 ? reliability + 2 : 100;
  if (isFailed(status)) return reliability > 2 ? reliability - 3 : 0;
  return reliability;
}

FrobbitOperator applyTerminalToOperator(FrobbitOperator profile, std::string_view status) {
  if (isCompleted(status)) {
    profile.operatorReliability = adjustReliabilityForTerminal(profile.operatorReliability, status);
    profile.operatorCompleted = countOneMore(profile.operatorCompleted);
  } else if (isFailed(status)) {
    profile.operatorReliability = adjustReliabilityForTerminal(profile.operatorReliability, status);
    profile.operatorFailed = countOneMore(profile.operatorFailed);
  }
  return profile;
}

bool profileAppliedInNotes(std::string_view notes) { return notes.find(kMarker) != std::string_view::npos; }

std::string appendProfileAppliedNote(std::string_view notes) {
  if (profileAppliedInNotes(notes)) return std::string(notes);
  if (trimBlock(notes).empty()) return std::string(kMarker);
  return std::string(notes) + "; " + std::string(kMarker);
}

Result<void> updateOperatorProfileFromTerminal(std::string_view name, std::string_view status) {
  (void)agentsIO();  // the seeding step; its failure shows in what follows
  auto path = operatorProfilesPath();
  if (!path) return fail(path.error());
  // Read, change and rewrite under the store's lock, so no other profile is lost on the way.
  return corvane::files::lockedUpdate(path.value(), [&](std::string& contents) -> Result<void> {
    std::vector<std::string_view> dropped;
    auto profiles = parseOperatorProfilesText(contents, &dropped);
    bool found = false;
    for (auto& p : profiles) {
      if (p.operatorName != name) continue;
      p = applyTerminalToOperator(std::move(p), status);
      found = true;
    }
    if (!found) return fail("operator profile not found: " + std::string(name));
    if (auto kept = corvane::files::keepDroppedLines(path.value(), dropped); !kept) return kept;
    contents = renderOperatorProfilesText(profiles);
    return corvane::success();
  });
}

void applyTerminalProfileUpdate(std::string_view name, std::string_view status) {
  if (!agentByNameIO(name) || !isAmong(status, profileTerminalStatuses())) return;
  (void)updateOperatorProfileFromTerminal(name, status);
}

namespace {

std::optional<WorkboardRow> firstRowOf(std::string_view jobId) { return firstWorkboardRowOf(jobId); }

}  // namespace

std::string workboardRowOperator(std::string_view jobId) {
  const auto row = firstRowOf(jobId);
  return row ? row->rowOperator : std::string();
}

void maybeApplyProfileForJob(std::string_view jobId, std::string_view status) {
  if (!isAmong(status, profileTerminalStatuses())) return;
  std::string operatorName;
  bool marked = false;
  {
    // One read of the board, under its lock, serves the operator, the marker test and the
    // mark: the row is marked first, and only the command that marks it applies the outcome,
    // so two commands closing the same job apply it once. The row stays marked even when the
    // profile could not be written.
    auto board = BoardContext::open(BoardAccess::Change);
    if (!board) return;
    const auto first = board->firstRow(jobId);
    operatorName = first ? std::string(first->rowOperator) : std::string();
    if (!agentByNameIO(operatorName)) return;
    if (first && profileAppliedInNotes(first->rowNotes)) return;
    if (!ensureWorkboardReady(board.value())) return;
    for (std::size_t i = 0; i < board->size(); ++i) {
      if (board->jobIdOf(i) != jobId) continue;
      WorkboardRow row = board->row(i).owned();
      row.rowNotes = appendProfileAppliedNote(row.rowNotes);
      board->replace(i, row);
      marked = true;
    }
    if (!board->commit()) return;
  }
  if (marked) (void)updateOperatorProfileFromTerminal(operatorName, status);
}

std::vector<WorldJob> assignedJobsForDispatch() {
  auto board = BoardContext::open(BoardAccess::Read);
  auto profiles = agentsIO();
  if (!board || !profiles) return {};
  // The rows read here give the merged statuses too: the board is read once.
  const auto merged = mergedJobsFrom(board.value());
  std::unordered_set<std::string_view> known;
  for (const auto& p : profiles.value()) known.insert(p.operatorName);
  std::unordered_set<std::string_view> dispatchable;
  board->forEachRow([&](std::size_t, const WorkboardRowView& row) {
    if (row.rowStatus == "assigned" && known.contains(row.rowOperator)) dispatchable.insert(row.rowJobId);
  });
  std::vector<WorldJob> selected;
  for (const auto& job : merged)
    if (dispatchable.contains(job.jobId)) selected.push_back(job);
  return selected;
}

namespace {

std::string bestOperatorName(const WorldJob& job, const std::vector<FrobbitOperator>& operators,
                             const routes::MatchContext& context) {
  std::string best = "unassigned";
  std::int64_t bestScore = -1;
  for (std::size_t i = 0; i < operators.size(); ++i) {
    const auto& op = operators[i];
    if (!routes::rankAllows(op.operatorRank, job.jobRequiredRank)) continue;
    const std::int64_t score = context.score(i, job);
    if (score < routes::kCapabilityFloor) continue;
    if (score > bestScore || (score == bestScore && op.operatorName > best)) {
      best = op.operatorName;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace

std::string pickBestOperatorNameForJob(const WorldJob& job) {
  const auto [operators, source] = operatorsForMatchIO();
  // The board and the assessment log are read once for all the operators, not once for each.
  const routes::MatchContext context(operators);
  return bestOperatorName(job, operators, context);
}

std::string pickBestOperatorNameForJob(const WorldJob& job, const std::vector<FrobbitOperator>& operators,
                                       const BoardContext& board) {
  const routes::MatchContext context(operators, board);
  return bestOperatorName(job, operators, context);
}

}  // namespace frobbits::workboard
