#pragma once
// Several commands at once: forks `count` children that wait at one gate and are released
// together, so their file work truly overlaps. Each child runs body(i) and exits 0 when it
// returns true.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace frobbits::testing {

// The exit status of every child in order (0 for success, -1 when it did not exit normally);
// empty when the gate or a fork could not be made.
inline std::vector<int> runForkedTogether(int count, const std::function<bool(int)>& body) {
  int gate[2];
  if (::pipe(gate) != 0) return {};
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = ::fork();
    if (pid < 0) break;
    if (pid == 0) {
      ::close(gate[1]);
      char c;
      (void)!::read(gate[0], &c, 1);  // returns when the parent closes its end
      ::_exit(body(i) ? 0 : 1);
    }
    children.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  std::vector<int> statuses;
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  if (static_cast<int>(children.size()) != count) return {};
  return statuses;
}

}  // namespace frobbits::testing
