#pragma once
// Files: whole reads (CRLF accepted), the one locked update of a store that is rewritten whole,
// the one locked append of a row, and a guard for temporary files. Writers never leave a
// half-written file: the new contents go to a temporary file in the same folder, are flushed,
// and are renamed over the old one while an exclusive lock on "<file>.lock" is held.
//
// Durability: after every rename (locked update, atomic write) and link (atomic create) the
// folder is flushed too, and an append is flushed before its lock is released, so a row that a
// command reported written survives a power loss.
//
// Stores are regular files: a FIFO, a folder or a device (a link to /dev/zero) where a store
// should be is refused with "<path>: not a regular file" before anything is read or written.
//
// Lines a rewrite drops are kept: a store that is rewritten whole passes the lines its reader
// could not read to `keepDroppedLines` while it holds the store's lock, before the rewrite.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"

namespace corvane::files {

namespace fs = std::filesystem;

bool pathExists(const fs::path& path);
bool isFile(const fs::path& path);
bool isDirectory(const fs::path& path);

// True for a regular file (links followed), false when nothing is there; anything else is
// "<path>: not a regular file".
Result<bool> regularFileOrMissing(const fs::path& path);

// The whole file as bytes; a failure names the path. Anything but a regular file is refused
// without waiting on it (a FIFO) or reading it (a device).
Result<std::string> readFile(const fs::path& path);
// The whole file with every CRLF turned into LF.
Result<std::string> readText(const fs::path& path);
// The text with every CRLF pair turned into LF; a lone CR stays.
std::string crlfToLf(std::string text);
// The lines of a text (LF or CRLF ends; a last line without an end counts; no empty last line).
std::vector<std::string> splitLines(std::string_view text);
Result<std::vector<std::string>> readLines(const fs::path& path);

// Who may read what a writer creates.
enum class Access {
  // New files 0644 and new folders 0777, less the umask; a replaced file keeps its mode.
  Default,
  // Secrets: files 0600 (a replaced file too, whatever its mode was), new folders 0700.
  OwnerOnly,
};

// The file of a program named "x.exe" where the system was first described: "x" when that is a
// file or when "x.exe" is not, else "x.exe" (a stand-in may carry either name).
std::string programFile(const std::string& path);
// The same for a file name in a folder: "x.exe" is looked for as "x", then "x.exe".
std::string programFile(const std::string& folder, std::string_view fileName);

// Creates the folder and its parents.
Result<void> ensureDirectory(const fs::path& dir, Access access = Access::Default);

// Replaces the file atomically (temporary file in the same folder, flush, rename), under the lock.
Result<void> writeFileAtomic(const fs::path& path, std::string_view contents, Access access = Access::Default);

// Creates the file with `contents` only when nothing stands at `path`: the contents go to a
// flushed temporary file that is then linked into place, so the file appears whole or not at
// all and an existing file is never replaced. True when written; false when a regular file
// was already there. Anything else in the way (a directory) is a failure.
Result<bool> createFileAtomic(const fs::path& path, std::string_view contents);

// Locked whole-file update: takes the lock, reads the current contents (empty when the file is
// missing), lets `change` edit them, and writes the result atomically. When `change` fails,
// the file is left as it was and its message is returned.
Result<void> lockedUpdate(const fs::path& path, const std::function<Result<void>(std::string& contents)>& change);

// When an append writes the header before its rows.
enum class HeaderRule {
  MissingOrEmpty,  // the file is missing, or exists and holds nothing
  OnCreate,        // only when this append creates the file; an existing empty file gets rows alone
};

// Locked append: takes the same lock, adds a line end first when the file does not end with
// one, then writes `row` (a line end is added when `row` lacks one) in one write. Creates the
// file (and its folder), with `headerWhenNew` first as `rule` says.
// The file is flushed before the lock is released.
Result<void> lockedAppend(const fs::path& path, std::string_view row, std::string_view headerWhenNew = {},
                          HeaderRule rule = HeaderRule::MissingOrEmpty);
// The same append, decided under the lock: `decide` sees the current contents (empty when the
// file is missing) and the row is appended only when it returns true. The check for an existing
// row and the append are one step, so concurrent writers of one row add it once. True when
// appended.
Result<bool> lockedAppendIf(const fs::path& path, const std::function<bool(std::string_view contents)>& decide,
                            std::string_view row, std::string_view headerWhenNew = {});

// Keeps what a rewrite drops: appends each line, as read, with a line feed, to
// "<store>.dropped" beside the store (flushed; the file is never rewritten and nothing reads
// it), then prints "warning: <store>: <n> unreadable line(s) moved to <store>.dropped" on
// standard error. Call it with the store's lock held, before the rewrite. No lines: nothing.
Result<void> keepDroppedLines(const fs::path& store, const std::vector<std::string_view>& lines);
// The lines of a text that hold more than white space, as views into it (for a store that is
// re-seeded whole: its old lines are all dropped).
std::vector<std::string_view> nonBlankLines(std::string_view text);

// An exclusive advisory lock on "<path>.lock", held for the guard's lifetime.
class FileLock {
 public:
  static Result<FileLock> acquire(const fs::path& path);
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// A whole-file replacement written as it is produced, for a caller that holds the lock of
// `path` (a store rewritten from rows that are views into the text it read, with no copy of
// the whole new text in memory): bytes go through a small buffer into a temporary file beside
// `path`; `commit` flushes it and renames it over `path` (the folder flushed too). A
// replacement that is not committed removes its temporary file.
class Replacement {
 public:
  static Result<Replacement> begin(const FileLock& held, const fs::path& path);
  Replacement(Replacement&& other) noexcept;
  Replacement& operator=(Replacement&&) = delete;
  Replacement(const Replacement&) = delete;
  ~Replacement();

  void append(std::string_view bytes);
  void append(char c) {
    if (buffer_.size() == buffer_.capacity()) flush();
    buffer_.push_back(c);
  }
  Result<void> commit();

 private:
  Replacement(int fd, fs::path target, std::string temporary);
  void flush();
  int fd_ = -1;
  fs::path target_;
  std::string temporary_;
  std::string buffer_;
  std::string failure_;
};

// The same append for a caller that already holds the lock of `path` (the guard `held`), so that
// what it read under the lock and what it appends belong to one critical section.
Result<void> appendHoldingLock(const FileLock& held, const fs::path& path, std::string_view row,
                               std::string_view headerWhenNew = {}, HeaderRule rule = HeaderRule::MissingOrEmpty);

// A temporary file created with mkstemp (mode 0600, unguessable name) and removed when the
// guard goes, on every exit path; a file that is already gone counts as removed. When SIGINT or
// SIGTERM ends the program while guards live, their files are removed before the signal takes
// its course (a handler the program had installed still runs after that).
class TempFile {
 public:
  // `dir` empty means the system temporary folder ($TMPDIR, else /tmp).
  static Result<TempFile> create(const fs::path& dir = {}, std::string_view prefix = "corvane", std::string_view suffix = "");
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  TempFile(const TempFile&) = delete;
  ~TempFile();

  const fs::path& path() const { return path_; }
  Result<void> write(std::string_view contents) const;
  // Removes the file now; true when it is gone afterwards.
  bool remove();

 private:
  explicit TempFile(fs::path p);
  fs::path path_;
  int slot_ = -1;  // its place among the files removed on SIGINT or SIGTERM; -1 when none
};

// $TMPDIR, else /tmp.
fs::path tempDirectory();
// $HOME (empty when unset).
fs::path homeDirectory();
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
fs::path userConfigDirectory();
// The per-user folder of corvane's programs (provider keys): userConfigDirectory()/corvane.
fs::path corvaneConfigDirectory();
// The running program's own path (/proc/self/exe, links resolved).
fs::path executablePath();

}  // namespace corvane::files
