#pragma once
// Frobbits.Workboard.Board: the board context of one command. "workboard.tsv" is read once
// into one buffer; each row is a view of its line in that buffer, cut into fields when it is
// looked at, so a command's readiness check, its choices, its change and its views all work on
// that one read, and a row costs 16 bytes beside the file's own bytes. The context also holds
// the submitted jobs ("world-jobs.tsv") and, after readiness, the agent profiles
// ("agents.tsv"), each read once.
//
// A command that changes the board opens it with BoardAccess::Change: the board's lock is
// taken before the read and held until the context ends, so what it decided on is what it
// writes. `commit` writes the rows straight into the temporary file that replaces the board
// (no whole new text is built in memory) after keeping the lines the reader could not read in
// "workboard.tsv.dropped". A command that only reads opens it with BoardAccess::Read and takes
// no lock. A ledger of the same kind follows this pattern: one buffer, line views, a context
// handed from the readiness check to the command's own work, a streamed rewrite.
//
// Nothing that runs while a Change context is open may take the board's lock itself
// (changeWorkboardRows, updateWorkboardJob): change the rows through the context instead.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/files.hpp"
#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits::workboard {

// One row as views of its trimmed fields; valid while the context that gave it lives.
struct WorkboardRowView {
  std::string_view rowJobId, rowStatus, rowUpdated, rowOperator, rowResultRef, rowEvidenceRef, rowQuarnJobId,
      rowNotes;
  WorkboardRow owned() const;
};

// The row of a line as the store's reader takes it (see parseWorkboardRow), as views into the
// line; nothing for a line that is skipped.
std::optional<WorkboardRowView> viewWorkboardRow(std::string_view line);
// Whether the reader takes the line as a row (what viewWorkboardRow decides, without cutting).
bool isWorkboardRowLine(std::string_view line);

enum class BoardAccess { Read, Change };

class BoardContext {
 public:
  // Reads "workboard.tsv" once (none is no rows). An unresolvable root gives its message; a
  // board that cannot be read, or is not a regular file, throws as every store read does.
  static corvane::Result<BoardContext> open(BoardAccess access);

  BoardContext(BoardContext&&) noexcept = default;
  BoardContext& operator=(BoardContext&&) = delete;

  BoardAccess access() const { return access_; }
  const std::string& path() const { return path_; }
  std::size_t size() const { return lines_.size(); }
  WorkboardRowView row(std::size_t i) const;
  // Row `i`'s job id alone (its first field, trimmed): what a search by id looks at.
  std::string_view jobIdOf(std::size_t i) const;
  // The first row with exactly this job id.
  std::optional<WorkboardRowView> firstRow(std::string_view jobId) const;
  // Calls `visit(i, row)` for every row in board order.
  template <class Visit>
  void forEachRow(Visit visit) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) visit(i, row(i));
  }

  // Changes kept in the context until `commit`: the row at `i` replaced, a row added at the end.
  // With Read access they change only what this context shows (readiness writes its seed rows
  // to the file through the locked update itself).
  void replace(std::size_t i, const WorkboardRow& row);
  void append(const WorkboardRow& row);
  bool changed() const { return changed_; }
  // Change access: writes the rows when anything changed, under the lock held since the read;
  // nothing otherwise. Read access: nothing.
  corvane::Result<void> commit();

  // "world-jobs.tsv", read at the first call: its jobs or the reader's message.
  const corvane::Result<std::vector<WorldJob>>& submittedJobs();
  // The agent profiles as readiness left them; set by the readiness check.
  const std::optional<std::vector<FrobbitOperator>>& agents() const { return agents_; }
  void setAgents(std::vector<FrobbitOperator> agents) { agents_ = std::move(agents); }

 private:
  BoardContext(BoardAccess access, std::string path) : access_(access), path_(std::move(path)) {}
  void readLines();

  BoardAccess access_;
  std::string path_;
  std::optional<corvane::files::FileLock> lock_;
  std::unique_ptr<std::string> text_;     // the one read of the board (kept in place on a move)
  std::vector<std::string_view> lines_;   // each row's line, in text_ or in changedLines_
  std::vector<std::string_view> dropped_; // lines a rewrite drops, kept before it
  std::deque<std::string> changedLines_;  // rendered lines of changed rows (stable addresses)
  bool changed_ = false;
  std::optional<corvane::Result<std::vector<WorldJob>>> submitted_;
  std::optional<std::vector<FrobbitOperator>> agents_;
};

// The first row with exactly this job id, from one read of the board that cuts only the
// lines whose first field is that id (for a command that needs one row and nothing else).
std::optional<WorkboardRow> firstWorkboardRowOf(std::string_view jobId);

// The catalogue jobs, then the submitted jobs, each with the status of its first row; an
// unreadable "world-jobs.tsv" counts as no submitted jobs.
std::vector<WorldJob> mergedJobsFrom(BoardContext& board);

}  // namespace frobbits::workboard
