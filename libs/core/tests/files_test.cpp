#include "corvane/core/files.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <optional>
#include <set>

namespace corvane::files {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (tempDirectory() / "corvane-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Waits for forked children; each must have exited with status 0.
void expectAllExitCleanly(const std::vector<pid_t>& kids) {
  for (pid_t k : kids) {
    int status = 0;
    ::waitpid(k, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

TEST_F(FilesTest, ReadTextAcceptsCrlfAndSplitsLines) {
  ASSERT_TRUE(writeFileAtomic(dir_ / "a.txt", "one\r\ntwo\nthree"));
  EXPECT_EQ(readText(dir_ / "a.txt").value(), "one\ntwo\nthree");
  EXPECT_EQ(readLines(dir_ / "a.txt").value(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(splitLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(splitLines("").empty());
  const auto missing = readFile(dir_ / "missing.txt");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("missing.txt"), std::string::npos);
}

mode_t modeOf(const fs::path& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

TEST_F(FilesTest, OwnerOnlyWritesSecretsThatOthersCannotRead) {
  const mode_t saved = ::umask(0);  // the widest umask shows what each mode grants by itself
  // New folders 0700 each; the default mode keeps its 0777.
  ASSERT_TRUE(ensureDirectory(dir_ / "a" / "b", Access::OwnerOnly));
  EXPECT_EQ(modeOf(dir_ / "a"), 0700u);
  EXPECT_EQ(modeOf(dir_ / "a" / "b"), 0700u);
  ASSERT_TRUE(ensureDirectory(dir_ / "open"));
  EXPECT_EQ(modeOf(dir_ / "open"), 0777u);
  // A folder that exists keeps its mode.
  ASSERT_TRUE(ensureDirectory(dir_ / "open" / "c", Access::OwnerOnly));
  EXPECT_EQ(modeOf(dir_ / "open"), 0777u);
  // Files 0600, also over a file that was 0644; the default keeps the old file's mode.
  const fs::path key = dir_ / "a" / "k.key";
  ASSERT_TRUE(writeFileAtomic(key, "one\n"));
  EXPECT_EQ(modeOf(key), 0644u);
  ASSERT_TRUE(writeFileAtomic(key, "two\n", Access::OwnerOnly));
  EXPECT_EQ(modeOf(key), 0600u);
  EXPECT_EQ(readFile(key).value(), "two\n");
  ASSERT_TRUE(writeFileAtomic(dir_ / "new.key", "x", Access::OwnerOnly));
  EXPECT_EQ(modeOf(dir_ / "new.key"), 0600u);
  ::umask(saved);
  // A file where a folder must be is a failure that names the path and the reason.
  ASSERT_TRUE(writeFileAtomic(dir_ / "plain", "x"));
  const auto blocked = ensureDirectory(dir_ / "plain" / "inner", Access::OwnerOnly);
  ASSERT_FALSE(blocked.ok());
  EXPECT_NE(blocked.error().find((dir_ / "plain").string()), std::string::npos) << blocked.error();
  EXPECT_NE(blocked.error().find("Not a directory"), std::string::npos) << blocked.error();
}

TEST_F(FilesTest, AppendAddsMissingLineEndAndHeader) {
  const fs::path ledger = dir_ / "sub" / "ledger.tsv";
  ASSERT_TRUE(lockedAppend(ledger, "r1", "h1\th2"));
  ASSERT_TRUE(lockedAppend(ledger, "r2\n", "h1\th2"));
  EXPECT_EQ(readFile(ledger).value(), "h1\th2\nr1\nr2\n");
  ASSERT_TRUE(writeFileAtomic(ledger, "h\nlast-without-end"));
  ASSERT_TRUE(lockedAppend(ledger, "next"));
  EXPECT_EQ(readFile(ledger).value(), "h\nlast-without-end\nnext\n");
}

// The header rules against the states a ledger can be in before an append.
TEST_F(FilesTest, AppendHeaderRules) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nothing: no file
    HeaderRule rule;
    std::string after;
  };
  const Case cases[] = {
      {"missing, either rule", std::nullopt, HeaderRule::OnCreate, "h\nr\n"},
      {"missing", std::nullopt, HeaderRule::MissingOrEmpty, "h\nr\n"},
      {"empty, header only when created", "", HeaderRule::OnCreate, "r\n"},
      {"empty, header when empty", "", HeaderRule::MissingOrEmpty, "h\nr\n"},
      {"last line without its end", "h\nold", HeaderRule::OnCreate, "h\nold\nr\n"},
      {"whole lines", "h\nold\n", HeaderRule::OnCreate, "h\nold\nr\n"},
  };
  for (const auto& c : cases) {
    const fs::path ledger = dir_ / "rules" / "ledger.tsv";
    fs::remove_all(ledger.parent_path());
    if (c.before) {
      fs::create_directories(ledger.parent_path());
      ASSERT_TRUE(writeFileAtomic(ledger, *c.before));
    }
    ASSERT_TRUE(lockedAppend(ledger, "r", "h", c.rule)) << c.name;
    EXPECT_EQ(readFile(ledger).value(), c.after) << c.name;
  }
}

// A caller that holds the lock appends without waiting for it again.
TEST_F(FilesTest, AppendHoldingTheLock) {
  const fs::path ledger = dir_ / "held.tsv";
  auto lock = FileLock::acquire(ledger);
  ASSERT_TRUE(lock);
  ASSERT_TRUE(appendHoldingLock(lock.value(), ledger, "a\nb\n", "h", HeaderRule::OnCreate));
  ASSERT_TRUE(appendHoldingLock(lock.value(), ledger, "c", "h", HeaderRule::OnCreate));
  EXPECT_EQ(readFile(ledger).value(), "h\na\nb\nc\n");
}

// A row that cannot be written whole (the file-size limit stands for a full disk) is taken
// back, so the ledger keeps only whole rows and the failure is reported.
TEST_F(FilesTest, AppendThatCannotWriteTheWholeRowLeavesTheLedgerAsItWas) {
  const fs::path ledger = dir_ / "ledger.tsv";
  ASSERT_TRUE(lockedAppend(ledger, "r1", "h"));
  const std::string before = readFile(ledger).value();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{before.size() + 3, before.size() + 3};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    ::_exit(lockedAppend(ledger, "a-row-too-long-for-the-limit").ok() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed append was reported as success";
  EXPECT_EQ(readFile(ledger).value(), before);
}

TEST_F(FilesTest, UpdateThatFailsLeavesTheFileAndNoTemporary) {
  const fs::path store = dir_ / "store.tsv";
  ASSERT_TRUE(writeFileAtomic(store, "keep\n"));
  const auto r = lockedUpdate(store, [](std::string& s) -> Result<void> {
    s = "half";
    return fail("refused");
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "refused");
  EXPECT_EQ(readFile(store).value(), "keep\n");
  ASSERT_TRUE(lockedUpdate(store, [](std::string& s) -> Result<void> {
    s += "more\n";
    return success();
  }));
  EXPECT_EQ(readFile(store).value(), "keep\nmore\n");
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(FilesTest, CreateWritesOnlyWhereNothingStands) {
  const fs::path file = dir_ / "manifest.txt";
  auto first = createFileAtomic(file, "default\n");
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(first.value());
  ASSERT_TRUE(writeFileAtomic(file, ""));  // an edited (emptied) file stays as it is
  auto second = createFileAtomic(file, "default\n");
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE(second.value());
  EXPECT_EQ(readFile(file).value(), "");
  fs::create_directory(dir_ / "blocked.txt");
  const auto blocked = createFileAtomic(dir_ / "blocked.txt", "x");
  ASSERT_FALSE(blocked.ok());
  EXPECT_NE(blocked.error().find("blocked.txt"), std::string::npos);
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(FilesTest, TempFileIsPrivateAndRemovedOnEveryPath) {
  fs::path seen;
  {
    auto t = TempFile::create(dir_, "guard", ".hs");
    ASSERT_TRUE(t.ok());
    seen = t->path();
    EXPECT_EQ(seen.extension(), ".hs");
    struct stat st{};
    ASSERT_EQ(::stat(seen.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(t->write("x"));
    fs::remove(seen);          // already removed by someone else:
    EXPECT_TRUE(t->remove());  // still counts as removed
  }
  {
    auto t = TempFile::create(dir_);
    seen = t->path();
  }
  EXPECT_FALSE(pathExists(seen));
  auto a = TempFile::create(dir_);
  auto b = TempFile::create(dir_);
  EXPECT_NE(a->path(), b->path());
}

// A program ended by SIGINT or SIGTERM while guards live leaves none of their files behind,
// and still ends as the signal (or the handler it had installed) would have it.
TEST_F(FilesTest, TempFilesGoWhenASignalEndsTheProgram) {
  const struct {
    int sig;
    bool ownHandler;
  } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGTERM, true}};
  for (const auto& c : cases) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (c.ownHandler) ::signal(c.sig, [](int) { ::_exit(7); });
      auto kept = TempFile::create(dir_, "live");
      auto gone = TempFile::create(dir_, "early");
      if (!kept || !gone || !gone->remove()) ::_exit(1);
      auto moved = TempFile::create(dir_, "moved");
      TempFile holder = std::move(*moved);
      (void)!::write(ready[1], "x", 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char c1;
    ASSERT_EQ(::read(ready[0], &c1, 1), 1);
    ::close(ready[0]);
    ASSERT_FALSE(fs::is_empty(dir_));
    ::kill(pid, c.sig);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (c.ownHandler) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig);
    }
    EXPECT_TRUE(fs::is_empty(dir_)) << c.sig;
  }
}

// Many processes appending to one ledger and updating one store: every row present, every
// line whole, no update lost.
TEST_F(FilesTest, ConcurrentAppendsAndUpdatesLoseNothing) {
  constexpr int kProcs = 16, kRows = 1000;
  const fs::path ledger = dir_ / "ledger.tsv";
  const fs::path store = dir_ / "store.tsv";
  std::vector<pid_t> kids;
  for (int p = 0; p < kProcs; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      for (int r = 0; r < kRows; ++r) {
        const std::string row = "p" + std::to_string(p) + "\t" + std::to_string(r) + "\t" + std::string(40, 'x');
        ok = ok && lockedAppend(ledger, row, "proc\trow\tpad").ok();
        ok = ok && lockedUpdate(store, [&](std::string& s) -> Result<void> {
                     // one line per process: "p<n>\t<count>"
                     std::vector<std::string> lines = splitLines(s);
                     const std::string key = "p" + std::to_string(p) + "\t";
                     bool found = false;
                     for (auto& l : lines)
                       if (l.rfind(key, 0) == 0) {
                         l = key + std::to_string(std::stoi(l.substr(key.size())) + 1);
                         found = true;
                       }
                     if (!found) lines.push_back(key + "1");
                     s.clear();
                     for (auto& l : lines) s += l + "\n";
                     return success();
                   }).ok();
      }
      ::_exit(ok ? 0 : 1);
    }
    kids.push_back(pid);
  }
  expectAllExitCleanly(kids);
  const auto lines = readLines(ledger).value();
  ASSERT_EQ(lines.size(), 1u + kProcs * kRows);
  EXPECT_EQ(lines[0], "proc\trow\tpad");
  std::set<std::string> rows(lines.begin() + 1, lines.end());
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(kProcs * kRows));
  for (const auto& l : rows) EXPECT_EQ(l.size(), l.find('\t') + 1 + l.substr(l.find('\t') + 1).find('\t') + 1 + 40) << l;
  std::map<std::string, int> counts;
  for (const auto& l : readLines(store).value()) counts[l.substr(0, l.find('\t'))] = std::stoi(l.substr(l.find('\t') + 1));
  ASSERT_EQ(counts.size(), static_cast<std::size_t>(kProcs));
  for (const auto& [k, v] : counts) EXPECT_EQ(v, kRows) << k;
}


// A FIFO, a folder or a device where a store should be is refused at once with one message,
// by every reader and writer of a store, and nothing is written in its place.
TEST_F(FilesTest, AStoreThatIsNotARegularFileIsRefused) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  fs::create_directory(dir_ / "folder");
  fs::create_symlink("/dev/zero", dir_ / "zero");
  for (const char* name : {"fifo", "folder", "zero"}) {
    const fs::path path = dir_ / name;
    const std::string message = path.string() + ": not a regular file";
    EXPECT_EQ(regularFileOrMissing(path).error(), message);
    EXPECT_EQ(readFile(path).error(), message);
    bool changed = false;
    EXPECT_EQ(lockedUpdate(path, [&](std::string&) { changed = true; return success(); }).error(), message);
    EXPECT_FALSE(changed);
    EXPECT_EQ(lockedAppend(path, "row").error(), message);
    EXPECT_EQ(lockedAppendIf(path, [](std::string_view) { return true; }, "row").error(), message);
  }
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "zero"));
  EXPECT_FALSE(regularFileOrMissing(dir_ / "missing").value());
  ASSERT_TRUE(writeFileAtomic(dir_ / "plain", "x"));
  EXPECT_TRUE(regularFileOrMissing(dir_ / "plain").value());
}

TEST_F(FilesTest, DroppedLinesAreAppendedAsReadAndNeverRewritten) {
  const fs::path store = dir_ / "store.tsv";
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(keepDroppedLines(store, {"bad one\r", "\tbad two"}));
  ASSERT_TRUE(keepDroppedLines(store, {}));
  ASSERT_TRUE(keepDroppedLines(store, {"bad three"}));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(readFile(dir_ / "store.tsv.dropped").value(), "bad one\r\n\tbad two\nbad three\n");
  EXPECT_EQ(err, "warning: " + store.string() + ": 2 unreadable line(s) moved to " + store.string() +
                     ".dropped\nwarning: " + store.string() + ": 1 unreadable line(s) moved to " + store.string() +
                     ".dropped\n");
  EXPECT_FALSE(pathExists(store));
  EXPECT_EQ(nonBlankLines("h\n\n  \r\nrow\r\nlast"), (std::vector<std::string_view>{"h", "row\r", "last"}));
}

// The check and the append are one step: concurrent writers of the same row add it once.
TEST_F(FilesTest, ConditionalAppendsOfOneRowAddItOnce) {
  const fs::path ledger = dir_ / "ledger.tsv";
  constexpr int kWriters = 16;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const auto added = lockedAppendIf(
          ledger, [](std::string_view contents) { return contents.find("\nthe-row\n") == std::string_view::npos; },
          "the-row", "header");
      ::_exit(added ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(readFile(ledger).value(), "header\nthe-row\n");
  EXPECT_FALSE(lockedAppendIf(ledger, [](std::string_view) { return false; }, "other").value());
}

// A process killed at any point of a locked update leaves the old or the new file, whole: never
// a truncated one. The children rewrite a small ledger in a loop and are killed at staggered
// points; each time the file holds one complete version.
TEST_F(FilesTest, KilledUpdatesLeaveTheLedgerWhole) {
  const fs::path ledger = dir_ / "ledger.tsv";
  const auto version = [](int n) {
    std::string text = "header\n";
    for (int r = 0; r < 200; ++r) text += "row-" + std::to_string(n) + "-" + std::to_string(r) + "\n";
    return text;
  };
  ASSERT_TRUE(writeFileAtomic(ledger, version(0)));
  for (int round = 0; round < 100; ++round) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int n = 1;; ++n) {
        const auto updated = lockedUpdate(ledger, [&](std::string& contents) {
          contents = version(n);
          return success();
        });
        if (!updated) ::_exit(1);
      }
    }
    // Staggered kill points: from before the first update to well into the loop.
    for (int spin = 0; spin < round * 50; ++spin) ::sched_yield();
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string text = readFile(ledger).value();
    ASSERT_TRUE(text.starts_with("header\n")) << round;
    const auto first = text.find("row-") + 4;
    const std::string n = text.substr(first, text.find('-', first) - first);
    EXPECT_EQ(text, version(std::stoi(n))) << "round " << round;
  }
}

// A claim that reads the ledger and appends only when nothing claimed it yet: with the lock held
// across the read and the append, exactly one of many processes claims.
TEST_F(FilesTest, AReadAndAnAppendUnderOneHeldLockClaimOnce) {
  constexpr int kProcs = 8;
  const fs::path ledger = dir_ / "claims.tsv";
  std::vector<pid_t> kids;
  for (int p = 0; p < kProcs; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto lock = FileLock::acquire(ledger);
      if (!lock) ::_exit(2);
      const bool taken = isFile(ledger) && readFile(ledger).valueOr("").find("claim\t") != std::string::npos;
      ::usleep(2000);  // widen the window a check outside the lock would fall into
      if (!taken && !appendHoldingLock(lock.value(), ledger, "claim\tp" + std::to_string(p), "who\tby").ok()) ::_exit(3);
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  expectAllExitCleanly(kids);
  const auto lines = readLines(ledger).value();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "who\tby");
  EXPECT_TRUE(lines[1].starts_with("claim\tp")) << lines[1];
}

}  // namespace
}  // namespace corvane::files

namespace corvane::files {
namespace {

// A streamed replacement replaces the file only when committed; dropped, it leaves the file
// and no temporary file behind. Large and small appends alike arrive in order.
TEST(Replacement, CommitsWholeOrNotAtAll) {
  const fs::path dir = tempDirectory() / ("corvane-replacement-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path target = dir / "store.tsv";
  ASSERT_TRUE(writeFileAtomic(target, "old\n"));
  auto lock = FileLock::acquire(target);
  ASSERT_TRUE(lock.ok());
  {
    auto out = Replacement::begin(lock.value(), target);
    ASSERT_TRUE(out.ok());
    out->append("never written");
  }
  EXPECT_EQ(readFile(target).value(), "old\n");
  const std::string big(200000, 'x');
  {
    auto out = Replacement::begin(lock.value(), target);
    ASSERT_TRUE(out.ok());
    out->append("a");
    out->append(big);
    out->append('b');
    out->append(std::string(70000, 'y'));
    ASSERT_TRUE(out->commit());
  }
  EXPECT_EQ(readFile(target).value(), "a" + big + "b" + std::string(70000, 'y'));
  std::size_t entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename() != "store.tsv.lock";
  EXPECT_EQ(entries, 1u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvane::files
