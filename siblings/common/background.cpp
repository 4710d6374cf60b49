/*
 * Spawns a child process and hands back a guard that owns it. start() builds the child's
 * environment and argument list, then polls until the port file holds a positive number, the child
 * ends or the deadline passes. The guard is built right after the spawn, so its destructor stops a
 * running child on the later failure paths too.
 */
#include "background.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "corvane/core/files.hpp"

extern char** environ;

namespace corvane::standin {

Result<Background> Background::start(const std::vector<std::string>& argv,
                                     const std::vector<std::pair<std::string, std::string>>& environment,
                                     const std::filesystem::path& portFile, std::chrono::milliseconds ready) {
  if (argv.empty()) return fail("no program to start");
  std::error_code ec;
  // A port file left by an earlier run would otherwise count as ready at once, with an old port.
  std::filesystem::remove(portFile, ec);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    // Overridden names are dropped here and added once below; the "=" keeps an override of PATH
    // from also dropping PATHS=x.
    for (const auto& [name, value] : environment) replaced = replaced || entry.starts_with(name + "=");
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (const int rc = ::posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), envp.data()); rc != 0)
    return fail("cannot start " + argv[0] + ": " + std::strerror(rc));
  Background server(pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + ready;
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto text = files::readFile(portFile); text && !text->empty()) {
      server.port_ = std::atoi(text->c_str());
      if (server.port_ > 0) return server;
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      // waitpid has reaped the child, so its number may be reused; clearing it keeps stop() from
      // signalling an unrelated process.
      server.pid_ = -1;
      return fail(argv[0] + " ended before it was ready");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return fail(argv[0] + " wrote no port to " + portFile.string());
}

// The source gives up the child, so its destructor does not stop the process this guard now owns.
Background::Background(Background&& other) noexcept : pid_(other.pid_), port_(other.port_) { other.pid_ = -1; }

Background::~Background() { stop(); }

void Background::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace corvane::standin
