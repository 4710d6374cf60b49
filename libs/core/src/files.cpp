/*
 * Reads, replaces and appends to files through POSIX calls and returns failures as results that
 * carry the path and the errno text. Store writers first take an exclusive flock on a sibling
 * `.lock` file, then either swap in a flushed temporary file by rename or append and flush before
 * letting go. The lock sits on its own file because a rename gives the target a new inode, which
 * would strand a lock held on the old one. Replacement makes the same swap piece by piece under a
 * lock its caller holds. TempFile guards scratch files, which a signal handler also removes
 * through a fixed table of slots.
 */
#include "corvane/core/files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace corvane::files {

namespace {

// Reads errno, so call it before a close or unlink that may overwrite the value.
std::string errnoText(const std::string& what, const fs::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

// write() may take fewer bytes than offered: if 4 of 10 go out, `p` moves on by 4 and 6 are left
// for the next round. Empty data succeeds without a call. After a failure the bytes already
// written stay, and undoing them is the caller's job.
Result<void> writeAll(int fd, std::string_view data, const fs::path& path) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // Interrupted before a byte was written, so the same range is tried again.
      if (errno == EINTR) continue;
      return fail(errnoText("cannot write", path));
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return success();
}

// A bare name such as `a.txt` has an empty parent, which open() would reject; `.` names the same
// folder.
fs::path parentOrDot(const fs::path& path) {
  const fs::path parent = path.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

std::string notRegularText(const fs::path& path) { return path.string() + ": not a regular file"; }

// A rename or a link is durable only once the folder that holds the entry is on disk.
Result<void> syncFolderOf(const fs::path& path) {
  const fs::path dir = parentOrDot(path);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(errnoText("cannot open folder", dir));
  const bool synced = ::fsync(fd) == 0;
  // The message is built before close(), which may change errno.
  const auto message = synced ? std::string() : errnoText("cannot flush folder", dir);
  ::close(fd);
  if (!synced) return fail(message);
  return success();
}

// Writes `contents` to a fresh, flushed temporary file beside `path` and returns its name.
Result<std::string> writeTemporaryBeside(const fs::path& path, std::string_view contents,
                                         Access access = Access::Default) {
  // The same folder means the same file system, without which the later rename or link would fail.
  const fs::path dir = parentOrDot(path);
  // For `a/ledger` this is `a/.ledger.tmp-XXXXXX`; mkostemp overwrites the six X in place, so
  // `tmpl` then holds the real name.
  std::string tmpl = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return fail(errnoText("cannot create a temporary file for", path));
  struct stat st{};
  // The mode is set explicitly because mkostemp creates the file 0600. An existing target passes
  // on its permission bits, the mask dropping the file type; a new one gets 0644 less the umask,
  // so umask 027 gives 0640.
  if (access == Access::OwnerOnly) ::fchmod(fd, 0600);
  else if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  else ::fchmod(fd, 0644 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
  auto written = writeAll(fd, contents, tmpl);
  // Flushed before the caller renames it; otherwise a crash could leave the final name on contents
  // that had not reached the disk.
  if (written && ::fsync(fd) != 0) written = fail(errnoText("cannot flush", tmpl));
  ::close(fd);
  if (!written) {
    ::unlink(tmpl.c_str());
    return fail(written.error());
  }
  // From here the caller owns the file and has to rename or unlink it.
  return tmpl;
}

// Writes `contents` to a fresh temporary file beside `path` and renames it over `path`.
// The caller holds the lock.
Result<void> replaceUnlocked(const fs::path& path, std::string_view contents, Access access = Access::Default) {
  // Readers that open `path` see either the old contents or the new, since rename swaps the entry
  // in one step.
  auto tmp = writeTemporaryBeside(path, contents, access);
  if (!tmp) return fail(tmp.error());
  if (::rename(tmp->c_str(), path.c_str()) != 0) {
    const auto message = errnoText("cannot replace", path);
    ::unlink(tmp->c_str());
    return fail(message);
  }
  // A failure here is reported although the new contents already stand under `path`.
  return syncFolderOf(path);
}

// Appends `data` to the end of the open file and flushes it; a part written is taken back.
Result<void> appendAndSync(int fd, off_t size, std::string_view data, const fs::path& path) {
  // `size` is the length before the append: if 30 of 50 bytes reach a 100-byte file, it is cut
  // back to 100. That holds only while nobody else appends, hence the lock. A negative `size`,
  // from a failed lseek, skips the cut.
  auto written = writeAll(fd, data, path);
  if (written && ::fsync(fd) != 0) written = fail(errnoText("cannot flush", path));
  // A row written only in part would leave the ledger with a broken last line: take it back.
  if (!written && size >= 0) {
    const int undone = ::ftruncate(fd, size);
    (void)undone;  // the write's own failure is the one to report
  }
  return written;
}

// Refuses an open descriptor that is not a regular file (and closes it).
Result<int> regularDescriptor(int fd, const fs::path& path) {
  // Checks the open descriptor and not the path, so the file examined is the file used. On failure
  // the descriptor is already closed and the caller must not close it again.
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(notRegularText(path));
  }
  return fd;
}

// Opens `path` for appending (created when missing); anything but a regular file is refused.
// `created` tells whether this open made the file.
Result<int> openForAppend(const fs::path& path, bool* created = nullptr) {
  // O_EXCL tells whether this append is the one that creates the file; O_NONBLOCK keeps a FIFO
  // from holding the command until it is refused.
  bool made = true;
  // Opened for reading too, because the appending functions pread the last byte to look for a
  // newline.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_NONBLOCK | O_CLOEXEC);
  }
  // A folder already fails to open for writing, so it gets the not-a-regular-file message here and
  // not from regularDescriptor.
  if (fd < 0 && errno == EISDIR) return fail(notRegularText(path));
  if (fd < 0) return fail(errnoText("cannot open", path));
  if (created) *created = made;
  return regularDescriptor(fd, path);
}

}  // namespace

// The error_code overloads do not throw, so a path that cannot be examined counts as false in this
// and the next two functions.
bool pathExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}
bool isFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}
bool isDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// False means nothing stands there, including when a parent in the path is not a folder (ENOTDIR).
// Other stat errors are failures, so an unreadable store is not mistaken for a new one.
Result<bool> regularFileOrMissing(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return fail(errnoText("cannot read", path));
  }
  if (!S_ISREG(st.st_mode)) return fail(notRegularText(path));
  return true;
}

// The plain name wins when both files exist and also when neither does; `.exe` is added only when
// that file alone is there.
std::string programFile(const std::string& path) {
  if (isFile(path) || !isFile(path + ".exe")) return path;
  return path + ".exe";
}

// With `bin` and `tool.exe` the lookup starts from `bin/tool`, so a caller may name the program
// with or without the suffix. An empty folder leaves the name relative.
std::string programFile(const std::string& folder, std::string_view fileName) {
  constexpr std::string_view suffix = ".exe";
  if (fileName.ends_with(suffix)) fileName.remove_suffix(suffix.size());
  std::string bare = folder;
  if (!bare.empty() && bare.back() != '/') bare += '/';
  bare += fileName;
  return programFile(bare);
}

Result<std::string> readFile(const fs::path& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused just below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errnoText("cannot read", path));
  std::string out;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(notRegularText(path));
  }
  // The size is only a hint for the allocation; the loop reads until read() returns 0, so a file
  // that grows or reports size 0 is still read to its end.
  if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const auto message = errnoText("cannot read", path);
      ::close(fd);
      return fail(message);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

// Drops a `\r` only when `\n` follows: `a\r\nb\rc` becomes `a\nb\rc`. Text without any `\r` is
// handed back with no rebuild.
std::string crlfToLf(std::string s) {
  if (s.find('\r') == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i];
  }
  return out;
}

Result<std::string> readText(const fs::path& path) {
  auto raw = readFile(path);
  if (!raw) return raw;
  return crlfToLf(std::move(raw.value()));
}

// `a\r\n\nb` gives `a`, an empty line and `b`. A final newline adds no extra line and empty text
// gives none. One `\r` before the line's end is dropped, even on a last line without `\n`.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text.substr(start, stop - start));
    start = end + 1;
  }
  return lines;
}

Result<std::vector<std::string>> readLines(const fs::path& path) {
  auto raw = readFile(path);
  if (!raw) return fail(raw.error());
  return splitLines(raw.value());
}

Result<void> ensureDirectory(const fs::path& dir, Access access) {
  // The parent of a bare file name is empty, and that folder needs no making.
  if (dir.empty()) return success();
  if (access == Access::OwnerOnly) {
    // Each missing folder is made 0700 itself; folders that exist keep their mode.
    fs::path built;
    // For `a/b/c` this tries `a`, `a/b` and `a/b/c` in turn, since mkdir makes one level at a
    // time.
    for (const auto& part : dir) {
      built /= part;
      if (isDirectory(built)) continue;
      if (::mkdir(built.c_str(), 0700) == 0) continue;
      // EEXIST has two causes: another process made the folder since the check, which is fine, or
      // something else holds the name, which is reported as ENOTDIR.
      if (errno == EEXIST && !isDirectory(built)) errno = ENOTDIR;
      if (errno != EEXIST) return fail(errnoText("cannot create folder", built));
    }
    return success();
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  // An error does not count if the folder is there in the end, for instance because another
  // process made it.
  if (ec && !isDirectory(dir)) return fail("cannot create folder " + dir.string() + ": " + ec.message());
  return success();
}

// Waits until the lock is free. The `.lock` file stays behind on release: were it unlinked, a
// waiter could get its lock on the removed file while a newcomer locks a fresh one.
Result<FileLock> FileLock::acquire(const fs::path& path) {
  if (auto made = ensureDirectory(path.parent_path()); !made) return fail(made.error());
  const fs::path lockPath = path.string() + ".lock";
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return fail(errnoText("cannot open lock", lockPath));
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const auto message = errnoText("cannot lock", lockPath);
    ::close(fd);
    return fail(message);
  }
  return FileLock(fd);
}

// -1 marks the source as empty, so the lock is released once, by the new owner.
FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileLock::~FileLock() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

// acquire() also makes a missing parent folder, which the temporary file needs.
Result<void> writeFileAtomic(const fs::path& path, std::string_view contents, Access access) {
  auto lock = FileLock::acquire(path);
  if (!lock) return fail(lock.error());
  return replaceUnlocked(path, contents, access);
}

// Takes no lock: link() itself settles who creates the file. True means this call made it, false
// that a regular file already stood there.
Result<bool> createFileAtomic(const fs::path& path, std::string_view contents) {
  auto tmp = writeTemporaryBeside(path, contents);
  if (!tmp) return fail(tmp.error());
  // link() never replaces an entry, so a file that appeared meanwhile is kept as it is.
  const int rc = ::link(tmp->c_str(), path.c_str());
  // Saved because the unlink below may overwrite errno, which decides the outcome and the message.
  const int linkErrno = errno;
  ::unlink(tmp->c_str());
  if (rc == 0) {
    if (auto synced = syncFolderOf(path); !synced) return fail(synced.error());
    return true;
  }
  // EEXIST from a folder or another non-file is a failure, not a false.
  if (linkErrno == EEXIST && isFile(path)) return false;
  errno = linkErrno;
  return fail(errnoText("cannot create", path));
}

// The store's bytes, read while its lock is held: empty when nothing stands there (and
// `*existed` false, when asked); something other than a regular file is refused.
static Result<std::string> readStoreHoldingLock(const fs::path& path, bool* existed = nullptr) {
  auto exists = regularFileOrMissing(path);
  if (!exists) return fail(exists.error());
  if (existed) *existed = exists.value();
  if (!exists.value()) return std::string();
  return readFile(path);
}

// Reading, changing and replacing share one lock, so two updates cannot overwrite each other.
// `change` must not call a function here that locks the same path: flock would wait for the lock
// this call holds.
Result<void> lockedUpdate(const fs::path& path, const std::function<Result<void>(std::string&)>& change) {
  auto lock = FileLock::acquire(path);
  if (!lock) return fail(lock.error());
  bool existed = false;
  auto read = readStoreHoldingLock(path, &existed);
  if (!read) return fail(read.error());
  std::string contents = std::move(read.value());
  const std::string before = contents;
  if (auto changed = change(contents); !changed) return changed;
  // Unchanged contents cost no write, but a missing file is still created, even an empty one.
  if (contents == before && existed) return success();
  return replaceUnlocked(path, contents);
}

Result<void> lockedAppend(const fs::path& path, std::string_view row, std::string_view headerWhenNew,
                          HeaderRule rule) {
  auto lock = FileLock::acquire(path);
  if (!lock) return fail(lock.error());
  return appendHoldingLock(lock.value(), path, row, headerWhenNew, rule);
}

// Deciding and appending happen under one lock, so a row that `decide` found absent cannot be
// added by another locker in between. `decide` sees empty text for a missing store; false means it
// declined, not that something failed.
Result<bool> lockedAppendIf(const fs::path& path, const std::function<bool(std::string_view contents)>& decide,
                            std::string_view row, std::string_view headerWhenNew) {
  auto lock = FileLock::acquire(path);
  if (!lock) return fail(lock.error());
  auto read = readStoreHoldingLock(path);
  if (!read) return fail(read.error());
  if (!decide(read.value())) return false;
  if (auto appended = appendHoldingLock(lock.value(), path, row, headerWhenNew); !appended)
    return fail(appended.error());
  return true;
}

// The lock argument is not read; it makes the caller show a held lock, which must be the one for
// this `path`.
Result<void> appendHoldingLock(const FileLock&, const fs::path& path, std::string_view row,
                               std::string_view headerWhenNew, HeaderRule rule) {
  if (auto made = ensureDirectory(path.parent_path()); !made) return fail(made.error());
  bool created = false;
  auto opened = openForAppend(path, &created);
  if (!opened) return fail(opened.error());
  const int fd = opened.value();
  std::string data;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  // OnCreate writes the header only if this call made the file, so an existing empty file gets
  // none; the other rule gives one to any empty file.
  const bool headed = rule == HeaderRule::OnCreate ? created : size == 0;
  if (headed) {
    data += headerWhenNew;
    if (!data.empty() && data.back() != '\n') data += '\n';
  } else if (size > 0) {
    // If the file ends in `a,b` without a newline, the row `c,d` goes out as `\nc,d\n` and keeps
    // its own line. `last` starts as a newline, so a failed pread adds nothing.
    char last = '\n';
    if (::pread(fd, &last, 1, size - 1) == 1 && last != '\n') data += '\n';
  }
  data += row;
  if (data.empty() || data.back() != '\n') data += '\n';
  // Flushed before the caller releases the lock: a row reported written survives a power loss.
  auto written = appendAndSync(fd, size, data, path);
  ::close(fd);
  return written;
}

// Success means the lines are flushed to the `.dropped` file, so the caller can then leave them
// out of the store. The lines are given without their newlines.
Result<void> keepDroppedLines(const fs::path& store, const std::vector<std::string_view>& lines) {
  if (lines.empty()) return success();
  const fs::path kept = store.string() + ".dropped";
  auto opened = openForAppend(kept);
  if (!opened) return fail(opened.error());
  const int fd = opened.value();
  const off_t size = ::lseek(fd, 0, SEEK_END);
  std::string data;
  if (size > 0) {
    char last = '\n';
    if (::pread(fd, &last, 1, size - 1) == 1 && last != '\n') data += '\n';
  }
  for (const std::string_view line : lines) {
    data += line;
    data += '\n';
  }
  auto written = appendAndSync(fd, size, data, kept);
  ::close(fd);
  if (!written) return fail(written.error());
  const std::string warning = "warning: " + store.string() + ": " + std::to_string(lines.size()) +
                              " unreadable line(s) moved to " + kept.string() + "\n";
  const ssize_t shown = ::write(STDERR_FILENO, warning.data(), warning.size());
  (void)shown;  // a closed standard error does not undo the keeping
  return success();
}

// The results are views into `text`, which must outlive them. Unlike splitLines, a trailing `\r`
// stays, so a kept line has its original bytes.
std::vector<std::string_view> nonBlankLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (line.find_first_not_of(" \t\r\f\v") != std::string_view::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The caller keeps the lock until commit() returns. The temporary file takes its place and mode as
// in writeTemporaryBeside.
Result<Replacement> Replacement::begin(const FileLock&, const fs::path& path) {
  const fs::path dir = parentOrDot(path);
  std::string tmpl = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return fail(errnoText("cannot create a temporary file for", path));
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  else ::fchmod(fd, 0644 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
  return Replacement(fd, path, std::move(tmpl));
}

// append() measures free room by the capacity, so this reserve of 65536 bytes sets how much is
// gathered per write.
Replacement::Replacement(int fd, fs::path target, std::string temporary)
    : fd_(fd), target_(std::move(target)), temporary_(std::move(temporary)) {
  buffer_.reserve(1 << 16);
}

Replacement::Replacement(Replacement&& other) noexcept
    : fd_(other.fd_),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      buffer_(std::move(other.buffer_)),
      failure_(std::move(other.failure_)) {
  // Leaves the source nothing to close or unlink; a moved-from string is not sure to be empty,
  // hence the clear.
  other.fd_ = -1;
  other.temporary_.clear();
}

// Dropped without a successful rename, the object deletes its temporary file and the target stays
// as it was.
Replacement::~Replacement() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

// The first failure is kept for commit() to report; later bytes are discarded, so append() needs
// no result.
void Replacement::flush() {
  if (failure_.empty() && !buffer_.empty())
    if (auto written = writeAll(fd_, buffer_, temporary_); !written) failure_ = written.error();
  buffer_.clear();
}

void Replacement::append(std::string_view bytes) {
  // With 60000 of 65536 bytes used, 10000 more do not fit: the buffer goes out first, which keeps
  // the order, and the new bytes start it afresh. A piece as large as the buffer skips it.
  if (bytes.size() > buffer_.capacity() - buffer_.size()) {
    flush();
    if (bytes.size() >= buffer_.capacity()) {
      if (failure_.empty())
        if (auto written = writeAll(fd_, bytes, temporary_); !written) failure_ = written.error();
      return;
    }
  }
  buffer_.append(bytes);
}

// Call once, after the last append. Up to the rename, a failure leaves `temporary_` set, so the
// destructor removes the file.
Result<void> Replacement::commit() {
  flush();
  if (failure_.empty() && ::fsync(fd_) != 0) failure_ = errnoText("cannot flush", temporary_);
  ::close(fd_);
  fd_ = -1;
  if (!failure_.empty()) return fail(failure_);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errnoText("cannot replace", target_));
  // The temporary name is gone after the rename; clearing it stops the destructor from unlinking
  // it.
  temporary_.clear();
  return syncFolderOf(target_);
}

fs::path tempDirectory() {
  const char* t = std::getenv("TMPDIR");
  return (t && *t) ? fs::path(t) : fs::path("/tmp");
}

fs::path homeDirectory() {
  const char* h = std::getenv("HOME");
  return (h && *h) ? fs::path(h) : fs::path();
}

fs::path userConfigDirectory() {
  // A relative value is ignored, as the XDG rules say.
  const char* x = std::getenv("XDG_CONFIG_HOME");
  if (x && *x == '/') return fs::path(x);
  return homeDirectory() / ".config";
}

fs::path corvaneConfigDirectory() { return userConfigDirectory() / "corvane"; }

fs::path executablePath() {
  // One readlink into a buffer of the largest path: the link is asked anew on every call (a
  // server looks its siblings up per request), and procfs links are slow to stat first.
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts a long path without an error, so a completely filled buffer may be incomplete
  // and is refused. It adds no terminator either, hence the explicit length.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return fs::path();
  return fs::path(std::string(buffer, static_cast<std::size_t>(n)));
}

namespace {

// The live temporary files, kept where a signal handler can reach them without allocating:
// fixed slots of path bytes, each free (0), being filled (1) or live (2). A file that finds no
// free slot is still removed by its guard, only not on a signal.
constexpr int kLiveSlots = 32;
struct LiveSlot {
  std::atomic<int> state{0};
  char path[PATH_MAX];
};
LiveSlot liveSlots[kLiveSlots];
struct sigaction previousInt, previousTerm;

void removeLiveFilesOnSignal(int sig) {
  // Slots in state 1 are passed over because their path may be half copied.
  for (auto& slot : liveSlots)
    if (slot.state.load() == 2) ::unlink(slot.path);
  const struct sigaction& previous = sig == SIGINT ? previousInt : previousTerm;
  if (previous.sa_handler == SIG_IGN) return;
  if (previous.sa_handler != SIG_DFL) {
    if (previous.sa_flags & SA_SIGINFO) return previous.sa_sigaction(sig, nullptr, nullptr);
    return previous.sa_handler(sig);
  }
  // The signal's own course: the program ends as it would have without the handler.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void installSignalCleanup() {
  // A static initialiser runs once, even with several threads. A second install would record this
  // handler as the previous one, and it would then call itself without end.
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = removeLiveFilesOnSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInt);
    ::sigaction(SIGTERM, &action, &previousTerm);
    return true;
  }();
  (void)installed;
}

// The exchange from 0 to 1 gives a slot to one thread; state 2 follows only when the path and its
// terminator are in place. Returns -1 if the path is too long or the table is full.
int claimLiveSlot(const fs::path& path) {
  const std::string& text = path.native();
  if (text.size() >= PATH_MAX) return -1;
  installSignalCleanup();
  for (int i = 0; i < kLiveSlots; ++i) {
    int expected = 0;
    if (!liveSlots[i].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(liveSlots[i].path, text.c_str(), text.size() + 1);
    liveSlots[i].state.store(2);
    return i;
  }
  return -1;
}

void releaseLiveSlot(int slot) {
  if (slot >= 0) liveSlots[slot].state.store(0);
}

}  // namespace

// `slot_` is computed from `path_`, so the class must declare `path_` first.
TempFile::TempFile(fs::path p) : path_(std::move(p)), slot_(claimLiveSlot(path_)) {}

Result<TempFile> TempFile::create(const fs::path& dir, std::string_view prefix, std::string_view suffix) {
  const fs::path base = dir.empty() ? tempDirectory() : dir;
  std::string tmpl = (base / (std::string(prefix) + "-XXXXXX" + std::string(suffix))).string();
  // mkostemps needs the suffix length to find the X's: `run-XXXXXX.txt` is passed with 4.
  const int fd = ::mkostemps(tmpl.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return fail(errnoText("cannot create a temporary file in", base));
  ::fchmod(fd, 0600);
  ::close(fd);
  return TempFile(fs::path(tmpl));
}

// The slot moves along unchanged, since it holds its own copy of the path.
TempFile::TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)), slot_(other.slot_) {
  other.path_.clear();
  other.slot_ = -1;
}

TempFile::~TempFile() { remove(); }

// Replaces earlier contents. Without O_CREAT, a file that has been deleted is an error and is not
// made again.
Result<void> TempFile::write(std::string_view contents) const {
  const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return fail(errnoText("cannot write", path_));
  auto r = writeAll(fd, contents, path_);
  ::close(fd);
  return r;
}

// Can be called repeatedly, and a file already gone counts as removed. On failure the path and
// slot are kept, so the destructor tries again.
bool TempFile::remove() {
  if (path_.empty()) return true;
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) return false;
  // Freed after the unlink, so a signal arriving before it still finds the file listed.
  releaseLiveSlot(slot_);
  slot_ = -1;
  path_.clear();
  return true;
}

}  // namespace corvane::files
