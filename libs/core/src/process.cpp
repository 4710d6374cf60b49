/*
 * Starts a program with posix_spawn, feeds its standard input and collects its two output streams
 * and exit status. run settles every check that needs a clear message (program, executable bit,
 * working folder) before it makes pipes and spawns. One poll loop then moves all the data, and
 * only after both outputs have ended is the child waited for. Failures to start or to wait come
 * back as an error text, while a program that ran and failed is still an Outcome.
 */
#include "corvane/core/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

extern char** environ;

namespace corvane::process {

namespace {

// Both ends are close-on-exec, so the child keeps just the copies that dup2 puts on 0, 1 and 2.
// Were it to inherit the write end of its own input, it would never see end of file there. An fd
// of -1 means closed, which makes closeBoth repeatable.
struct Pipe {
  int fd[2] = {-1, -1};
  bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
  void closeBoth() {
    for (int& f : fd)
      if (f >= 0) ::close(f), f = -1;
  }
};

// The regular-file test matters because a directory can pass the X_OK check too.
bool isExecutableFile(const std::filesystem::path& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// Inherited entries keep their order and the overrides follow, sorted by name. A name given twice
// takes its last value, and an override without a value removes the variable.
std::vector<std::string> buildEnvironment(const Spec& spec) {
  std::map<std::string, std::optional<std::string>> overrides;
  for (const auto& [k, v] : spec.environment) overrides[k] = v;
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry(*e);
    const auto eq = entry.find('=');
    // An entry without '=' gives npos here, so the whole entry counts as the name.
    const std::string name = entry.substr(0, eq);
    if (overrides.count(name)) continue;
    env.push_back(std::move(entry));
  }
  for (const auto& [k, v] : overrides)
    if (v) env.push_back(k + "=" + *v);
  return env;
}

}  // namespace

std::optional<std::filesystem::path> findOnPath(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // A name with a slash skips the search and is returned unchecked, so the caller must test the
  // file itself.
  if (name.find('/') != std::string::npos) return std::filesystem::path(name);
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const auto colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    // An empty PATH element means the current folder: "/a::/b" tries /a, then ".", then /b.
    if (dir.empty()) dir = ".";
    const auto candidate = std::filesystem::path(dir) / name;
    if (isExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

namespace {
// Shared by run and isPipeFailure, which recognises the failure by this text alone, so the wording
// must have a single source.
std::string pipeFailurePrefix(const std::string& program) { return "cannot start " + program + ": cannot make pipes: "; }
}  // namespace

bool isPipeFailure(const Spec& spec, std::string_view error) {
  return !spec.argv.empty() && error.starts_with(pipeFailurePrefix(spec.argv[0]));
}

// The first call makes the whole process ignore SIGPIPE, not just this run.
Result<Outcome> run(const Spec& spec) {
  // A child that exits before reading all of its input must not kill us with SIGPIPE.
  static const bool sigpipeIgnored = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
  (void)sigpipeIgnored;
  if (spec.argv.empty() || spec.argv[0].empty()) return fail("cannot start a program: no program named");
  const std::string& program = spec.argv[0];
  auto resolved = findOnPath(program);
  if (!resolved) return fail("cannot start " + program + ": program not found");
  // The child changes folder before it starts the program, so a relative path is made
  // absolute here: the program started is the one just looked up, not a namesake there.
  if (std::error_code ec; resolved->is_relative()) resolved = std::filesystem::absolute(*resolved, ec);
  {
    // Two separate tests let the message tell a missing file from one that cannot be executed.
    struct stat st{};
    if (::stat(resolved->c_str(), &st) != 0) return fail("cannot start " + program + ": program not found");
    if (!S_ISREG(st.st_mode) || ::access(resolved->c_str(), X_OK) != 0)
      return fail("cannot start " + program + ": not an executable file");
  }
  // Checked ahead because a missing folder would otherwise surface from the spawn as ENOENT, which
  // is reported below as a missing program.
  if (!spec.workingDirectory.empty()) {
    struct stat st{};
    if (::stat(spec.workingDirectory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return fail("cannot start " + program + ": working folder " + spec.workingDirectory.string() + " does not exist");
  }

  Pipe out, err, in;
  if (!out.open() || !err.open()) {
    out.closeBoth(), err.closeBoth();
    return fail(pipeFailurePrefix(program) + std::strerror(errno));
  }
  // Closed also gets a pipe: its write end is closed right after the start, so the child reads end
  // of file at once.
  const bool feedText = spec.stdinMode == Stdin::Text || spec.stdinMode == Stdin::Closed;
  if (feedText && !in.open()) {
    out.closeBoth(), err.closeBoth();
    return fail(pipeFailurePrefix(program) + std::strerror(errno));
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (spec.stdinMode == Stdin::Empty) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (feedText) posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
  if (!spec.workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, spec.workingDirectory.c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so without this reset the child would inherit our
  // SIGPIPE setting.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (const auto& a : spec.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // envp points into these strings, so envStore must stay alive and unchanged until the spawn
  // returns.
  std::vector<std::string> envStore = buildEnvironment(spec);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, resolved->c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(out.fd[1]), out.fd[1] = -1;
  ::close(err.fd[1]), err.fd[1] = -1;
  // The parent gives up all its copies of the child's ends. If it kept a write end of out or err,
  // read would never report end of file and the loop below would not finish.
  if (feedText) ::close(in.fd[0]), in.fd[0] = -1;
  // posix_spawn returns the error number instead of setting errno.
  if (rc != 0) {
    out.closeBoth(), err.closeBoth(), in.closeBoth();
    if (rc == E2BIG) return fail("cannot start " + program + ": argument list too long");
    if (rc == ENOENT) return fail("cannot start " + program + ": program not found");
    if (rc == EACCES || rc == ENOEXEC) return fail("cannot start " + program + ": not an executable file");
    return fail("cannot start " + program + ": " + std::strerror(rc));
  }

  // Feed, drain and echo in one poll loop so no pipe can fill up while we wait on another.
  Outcome outcome;
  std::string errLine;
  std::size_t fed = 0;
  int inFd = -1;
  if (feedText) {
    inFd = in.fd[1];
    // inFd now owns the descriptor. It is made non-blocking because POLLOUT promises only some
    // room: a blocking write of a long text could stall while the child waits for us to read its
    // output.
    in.fd[1] = -1;
    ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    if (spec.stdinMode == Stdin::Closed || spec.stdinText.empty()) ::close(inFd), inFd = -1;
  }
  int outFd = out.fd[0], errFd = err.fd[0];
  char buf[65536];
  // Only the outputs decide the end. Any process that inherited a write end keeps the loop going,
  // even after the child itself has exited.
  while (outFd >= 0 || errFd >= 0) {
    pollfd fds[3];
    int n = 0;
    int iOut = -1, iErr = -1, iIn = -1;
    if (outFd >= 0) iOut = n, fds[n++] = {outFd, POLLIN, 0};
    if (errFd >= 0) iErr = n, fds[n++] = {errFd, POLLIN, 0};
    if (inFd >= 0) iIn = n, fds[n++] = {inFd, POLLOUT, 0};
    if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto drain = [&](int& fd, int idx, std::string& sink, bool isErr) {
      // POLLHUP can arrive without POLLIN, and the read that then returns 0 is what closes the
      // descriptor.
      if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) return;
      const ssize_t got = ::read(fd, buf, sizeof buf);
      if (got < 0 && errno == EINTR) return;
      if (got <= 0) {
        ::close(fd), fd = -1;
        return;
      }
      sink.append(buf, static_cast<std::size_t>(got));
      if (isErr && spec.onStderrLine) {
        // Only the new bytes are searched and the finished lines are dropped at once, so the
        // echo stays linear in the output however it is split into lines and reads.
        std::size_t start = 0, nl = errLine.size();
        errLine.append(buf, static_cast<std::size_t>(got));
        // The search starts at the old length, as the kept part holds no line feed. With "ab" kept
        // and "c\nd" read, it starts at 2, finds 3, reports "abc" and keeps "d".
        while ((nl = errLine.find('\n', nl)) != std::string::npos) {
          std::string line = errLine.substr(start, nl - start);
          if (!line.empty() && line.back() == '\r') line.pop_back();
          spec.onStderrLine(line);
          start = nl = nl + 1;
        }
        errLine.erase(0, start);
      }
    };
    drain(outFd, iOut, outcome.out, false);
    drain(errFd, iErr, outcome.err, true);
    // If the child has closed its input, the write fails with EPIPE and the rest of the text is
    // dropped without failing the run.
    if (iIn >= 0 && (fds[iIn].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t w = ::write(inFd, spec.stdinText.data() + fed, spec.stdinText.size() - fed);
      if (w > 0) fed += static_cast<std::size_t>(w);
      if ((w < 0 && errno != EAGAIN && errno != EINTR) || fed >= spec.stdinText.size()) ::close(inFd), inFd = -1;
    }
  }
  if (inFd >= 0) ::close(inFd);
  // A last line without a line feed is still reported.
  if (spec.onStderrLine && !errLine.empty()) spec.onStderrLine(errLine);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail("cannot wait for " + program + ": " + std::strerror(errno));
  }
  // Death by a signal maps to 128 plus its number, as in shells: signal 9 gives 137.
  if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
    outcome.exitCode = 128 + outcome.signal;
  } else {
    outcome.exitCode = WEXITSTATUS(status);
  }
  return outcome;
}

}  // namespace corvane::process
