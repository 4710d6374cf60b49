/*
 * Gives a command one read of the workboard to decide on, and rewrites the file from that same
 * read when the command changed something. For Change access, open takes the lock first; readLines
 * then sorts the text into row lines and lines a rewrite would lose. replace and append only point
 * lines_ at newly rendered text, and commit streams the result out. firstWorkboardRowOf does its
 * own read without a context, while mergedJobsFrom lays the board's statuses over the known jobs.
 * Failures to lock, read or write the board throw.
 */
#include "frobbits/workboard/board.hpp"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/text.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/dynamic_jobs.hpp"

namespace frobbits::workboard {

namespace {

// The field rule of the writer, applied while the bytes go out: TAB, LF and CR become blanks.
void appendField(corvane::files::Replacement& out, std::string_view field) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c != '\t' && c != '\n' && c != '\r') continue;
    out.append(field.substr(start, i - start));
    out.append(' ');
    start = i + 1;
  }
  out.append(field.substr(start));
}

// A row line as the writer writes it: its trimmed fields, TAB, LF and CR in them turned into
// blanks. A line that is already in that form (nothing trimmed away, no CR) goes out as it is.
void appendRow(corvane::files::Replacement& out, std::string_view line, const WorkboardRowView& row) {
  const std::string_view fields[] = {row.rowJobId,      row.rowStatus,      row.rowUpdated,    row.rowOperator,
                                     row.rowResultRef,  row.rowEvidenceRef, row.rowQuarnJobId, row.rowNotes};
  // Seven tabs plus the trimmed fields add up to the line's length only when trimming removed
  // nothing. "j1", "open" and six empty fields give 7 + 2 + 4 = 13; with a blank before "j1" the
  // line has 14 characters and is rebuilt. A CR inside a field does not change the sum, so it
  // needs its own test.
  std::size_t kept = 7;
  for (const std::string_view field : fields) kept += field.size();
  if (kept == line.size() && line.find('\r') == std::string_view::npos) {
    out.append(line);
    out.append('\n');
    return;
  }
  for (std::size_t i = 0; i < 8; ++i) {
    if (i) out.append('\t');
    appendField(out, fields[i]);
  }
  out.append('\n');
}

}  // namespace

// The copy can be edited and handed to replace, and it outlives the text the views point into.
WorkboardRow WorkboardRowView::owned() const {
  return WorkboardRow{std::string(rowJobId),     std::string(rowStatus),      std::string(rowUpdated),
                      std::string(rowOperator),  std::string(rowResultRef),   std::string(rowEvidenceRef),
                      std::string(rowQuarnJobId), std::string(rowNotes)};
}

std::optional<WorkboardRowView> viewWorkboardRow(std::string_view line) {
  // Blank and header lines: the start of the trimmed line decides both.
  const std::string_view trimmed = corvane::trimStartView(line);
  if (trimmed.empty() || trimmed.starts_with("job-id")) return std::nullopt;
  std::string_view f[8];
  std::size_t start = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const std::size_t tab = line.find('\t', start);
    // A tab must follow each of the first seven fields and none may follow the eighth. With six
    // tabs the search fails at i = 6, with eight it succeeds at i = 7, and both lines are refused.
    if ((i < 7) == (tab == std::string_view::npos)) return std::nullopt;  // fewer or more than 8 fields
    f[i] = corvane::trimView(line.substr(start, i < 7 ? tab - start : std::string_view::npos));
    // On the last field tab is npos, so this wraps to 0; the loop ends before start is used again.
    start = tab + 1;
  }
  return WorkboardRowView{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
}

// Must accept exactly the lines viewWorkboardRow accepts, because row and commit dereference that
// result unchecked.
bool isWorkboardRowLine(std::string_view line) {
  if (std::count(line.begin(), line.end(), '\t') != 7) return false;
  const std::string_view trimmed = corvane::trimStartView(line);
  return !trimmed.empty() && !trimmed.starts_with("job-id");
}

corvane::Result<BoardContext> BoardContext::open(BoardAccess access) {
  auto path = frobbit::frobbitsWorkboardPath();
  if (!path) return corvane::fail(path.error());
  BoardContext board(access, path.value());
  if (access == BoardAccess::Change) {
    // Locked before readLines, so no other holder of this lock can rewrite the board between the
    // read and commit.
    auto lock = corvane::files::FileLock::acquire(board.path_);
    if (!lock) throw std::runtime_error(lock.error());
    board.lock_.emplace(std::move(lock).value());
  }
  board.readLines();
  return board;
}

void BoardContext::readLines() {
  // The string sits on the heap so that moving the context out of open leaves its characters in
  // place; a short string held directly could take its characters along and leave lines_ dangling.
  text_ = std::make_unique<std::string>();
  auto exists = corvane::files::regularFileOrMissing(path_);
  if (!exists) throw std::runtime_error(exists.error());
  if (exists.value()) {
    auto text = corvane::files::readFile(path_);
    if (!text) throw std::runtime_error(text.error());
    *text_ = std::move(text.value());
  }
  const std::string_view text = *text_;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (isWorkboardRowLine(line)) lines_.push_back(line);
    else if (!isDisposableStoreLine(line, workboardHeader)) dropped_.push_back(line);
    start = end + 1;
  }
}

WorkboardRowView BoardContext::row(std::size_t i) const { return *viewWorkboardRow(lines_[i]); }

std::string_view BoardContext::jobIdOf(std::size_t i) const {
  const std::string_view line = lines_[i];
  return corvane::trimView(line.substr(0, line.find('\t')));
}

std::optional<WorkboardRowView> BoardContext::firstRow(std::string_view jobId) const {
  // The id is the line's first field: compare it before cutting the rest.
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (jobIdOf(i) == jobId) return row(i);
  return std::nullopt;
}

void BoardContext::replace(std::size_t i, const WorkboardRow& row) {
  changedLines_.push_back(renderWorkboardRow(row));
  // The deque keeps its earlier elements in place as it grows, so views already in lines_ stay
  // valid. Views that row gave out before the change still show the old fields.
  lines_[i] = changedLines_.back();
  changed_ = true;
}

void BoardContext::append(const WorkboardRow& row) {
  changedLines_.push_back(renderWorkboardRow(row));
  lines_.push_back(changedLines_.back());
  changed_ = true;
}

corvane::Result<void> BoardContext::commit() {
  // replace and append set changed_ under Read access too, where lock_ is empty, so the access
  // test must stop the call before lock_ is used below.
  if (access_ != BoardAccess::Change || !changed_) return corvane::success();
  // The writer makes no folder: a missing evaluation root is a file-system failure.
  if (!corvane::files::isDirectory(corvane::paths::directoryPart(path_)))
    throw std::runtime_error("cannot write " + path_ + ": No such file or directory");
  // Saved before the rewrite begins, so a failure here leaves the board as it was. Clearing the
  // list afterwards keeps a second commit in this context from saving the same lines again.
  if (auto kept = corvane::files::keepDroppedLines(path_, dropped_); !kept) throw std::runtime_error(kept.error());
  dropped_.clear();
  auto out = corvane::files::Replacement::begin(*lock_, path_);
  if (!out) throw std::runtime_error(out.error());
  out->append(workboardHeader);
  out->append('\n');
  // The address of a view tells where it came from: inside this buffer the line is as read,
  // outside it the line belongs to changedLines_.
  const std::string_view read = *text_;
  for (const std::string_view line : lines_) {
    // A row the command changed was rendered by the writer (its blanks kept, as the writer
    // keeps them); a row as read is written from its trimmed fields.
    const bool asRead = !read.empty() && line.data() >= read.data() && line.data() < read.data() + read.size();
    if (asRead) {
      appendRow(*out, line, *viewWorkboardRow(line));
    } else {
      out->append(line);
      out->append('\n');
    }
  }
  out->append('\n');
  if (auto written = out->commit(); !written) throw std::runtime_error(written.error());
  changed_ = false;
  return corvane::success();
}

const corvane::Result<std::vector<WorldJob>>& BoardContext::submittedJobs() {
  // A failed read is cached as well, so later calls give the same message instead of trying the
  // file again.
  if (!submitted_) submitted_.emplace(readDynamicJobs());
  return *submitted_;
}

std::optional<WorkboardRow> firstWorkboardRowOf(std::string_view jobId) {
  auto path = frobbit::frobbitsWorkboardPath();
  if (!path) return std::nullopt;
  auto exists = corvane::files::regularFileOrMissing(path.value());
  if (!exists) throw std::runtime_error(exists.error());
  if (!exists.value()) return std::nullopt;
  auto read = corvane::files::readFile(path.value());
  if (!read) throw std::runtime_error(read.error());
  const std::string_view text = read.value();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    // Moved on before the continue below; otherwise a line of another job would be looked at
    // forever.
    start = end + 1;
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || corvane::trimView(line.substr(0, tab)) != jobId) continue;
    // A line with the right id but the wrong number of fields is passed over, and the search goes
    // on to the next one.
    if (auto row = viewWorkboardRow(line)) return row->owned();
  }
  return std::nullopt;
}

std::vector<WorldJob> mergedJobsFrom(BoardContext& board) {
  const auto& read = board.submittedJobs();
  static const std::vector<WorldJob> none;
  const auto& submitted = read ? read.value() : none;
  std::vector<WorldJob> merged;
  merged.reserve(jobs().size() + submitted.size());
  merged.insert(merged.end(), jobs().begin(), jobs().end());
  merged.insert(merged.end(), submitted.begin(), submitted.end());
  // Only the listed jobs' ids are looked for: one pass over the rows, memory by jobs, not rows.
  std::unordered_map<std::string_view, std::optional<std::string_view>> firstStatus;
  // The keys are views into the jobId strings of merged, so merged must not grow or lose jobs
  // while the map is in use.
  firstStatus.reserve(merged.size());
  for (const auto& job : merged) firstStatus.try_emplace(job.jobId);
  // Counts the distinct ids still without a status, so the scan can stop early. Three jobs of
  // which two share an id give 2.
  std::size_t open = firstStatus.size();
  for (std::size_t i = 0; i < board.size() && open > 0; ++i) {
    const auto it = firstStatus.find(board.jobIdOf(i));
    // An id that already has a status is left alone, so the first row wins: "assigned" followed by
    // a later "open" row for the same job stays "assigned".
    if (it == firstStatus.end() || it->second) continue;
    it->second = board.row(i).rowStatus;
    --open;
  }
  // A job without a row keeps the status it came with.
  for (auto& job : merged)
    if (const auto& status = firstStatus.at(job.jobId)) job.jobStatus = std::string(*status);
  return merged;
}

}  // namespace frobbits::workboard
