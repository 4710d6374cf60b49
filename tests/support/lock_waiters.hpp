#pragma once
// How many lock requests of other processes are waiting on given lock files, from the kernel's
// list (/proc/locks marks each waiter with "->" beside the file's inode). Tests use it to start
// the work they race only once every process stands queued at the same lock.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace corvane::testing {

inline int lockWaiters(const std::vector<std::filesystem::path>& lockFiles) {
  std::vector<std::string> inodes;
  for (const auto& f : lockFiles) {
    struct stat st {};
    if (::stat(f.c_str(), &st) == 0) inodes.push_back(":" + std::to_string(st.st_ino) + " ");
  }
  std::ifstream locks("/proc/locks");
  int waiting = 0;
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos)
      for (const auto& i : inodes)
        if (line.find(i) != std::string::npos) ++waiting;
  return waiting;
}

// Waits until `count` requests wait on the lock files (or a generous deadline passes, after
// which the race simply starts later).
inline void awaitLockWaiters(const std::vector<std::filesystem::path>& lockFiles, int count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (lockWaiters(lockFiles) < count && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace corvane::testing
