#pragma once
// A `corvane-local-connector serve` running in the background of a test, on the connector's
// own port (the tests that use it hold one CTest resource lock), and a raw-socket client.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace corvane::e2e {

class RunningConnector {
 public:
  // Starts `program serve` (or `program` with other arguments, reading `typed` from a pipe)
  // with the environment laid over this process's one; waits for the start line (or the end
  // of the program) and keeps what it printed.
  // A start that finds the port taken (another checkout's test, say) is tried again for a
  // while, unless `waitForThePort` is false.
  RunningConnector(const std::filesystem::path& program, const std::map<std::string, std::string>& env,
                   const std::vector<std::string>& args = {"serve"}, const std::string& typed = "",
                   bool waitForThePort = true) {
    for (int attempt = 0;; ++attempt) {
      start(program, env, args, typed);
      if (out_text_.find("listening on") != std::string::npos) return;
      stop(SIGKILL);  // it has ended (or hangs without its start line): keep what it said
      if (!waitForThePort || attempt >= 100) return;
      if (err_text_.find("Address already in use") == std::string::npos) return;
      out_text_.clear();
      err_text_.clear();
      ::usleep(100 * 1000);
    }
  }

 private:
  void start(const std::filesystem::path& program, const std::map<std::string, std::string>& env,
             const std::vector<std::string>& args, const std::string& typed) {
    int out[2], err[2], in[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) return;
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const auto eq = entry.find('=');
      if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [k, v] : env) all[k] = v;
    std::vector<std::string> entries;
    for (const auto& [k, v] : all) entries.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    std::vector<std::string> words = args;
    std::vector<char*> argv{path.data()};
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    const int rc = ::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    ::close(in[0]);
    if (!typed.empty()) (void)::write(in[1], typed.data(), typed.size());
    ::close(in[1]);
    out_ = out[0];
    err_ = err[0];
    if (rc != 0) pid_ = -1;
    // The start line, or the end of the program (a guard against a hang, not a measurement).
    while (out_text_.find("listening on http://127.0.0.1:48731\n") == std::string::npos) {
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 20000) <= 0) break;
      char buf[4096];
      const ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) break;
      out_text_.append(buf, static_cast<std::size_t>(n));
    }
  }
 public:
  ~RunningConnector() { stop(SIGTERM); }
  RunningConnector(const RunningConnector&) = delete;
  RunningConnector& operator=(const RunningConnector&) = delete;

  pid_t pid() const { return pid_; }
  const std::string& startOutput() const { return out_text_; }

  // Ends the server with a signal and returns its wait status; the rest of its output is kept.
  int stop(int signal) {
    if (pid_ <= 0) return status_;
    ::kill(pid_, signal);
    ::waitpid(pid_, &status_, 0);
    pid_ = -1;
    drain(out_, out_text_);
    drain(err_, err_text_);
    return status_;
  }
  // Waits for a program that ends by itself (a failed start).
  int wait() {
    if (pid_ <= 0) return status_;
    ::waitpid(pid_, &status_, 0);
    pid_ = -1;
    drain(out_, out_text_);
    drain(err_, err_text_);
    return status_;
  }
  const std::string& out() const { return out_text_; }
  const std::string& err() const { return err_text_; }

 private:
  static void drain(int& fd, std::string& into) {
    if (fd < 0) return;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) into.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    fd = -1;
  }
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  int status_ = 0;
  std::string out_text_, err_text_;
};

// One request to 127.0.0.1:48731 and everything the server answered before closing.
inline std::string ask(std::string_view request, std::uint16_t port = 48731) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return "<no connection>";
  }
  while (!request.empty()) {
    const ssize_t n = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    request.remove_prefix(static_cast<std::size_t>(n));
  }
  std::string out;
  char buf[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

// The body of an HTTP answer.
inline std::string bodyOf(const std::string& answer) {
  const auto at = answer.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

}  // namespace corvane::e2e
