#pragma once
// Counts how often a test's action opens "workboard.tsv": a command reads its ledger once.
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>

namespace frobbits::testing {

// How often the board is opened while `act` runs.
template <class Act>
inline int boardOpens(const std::filesystem::path& root, Act act) {
  const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watcher < 0) return -1;
  // Opens and closes alternate, so no two events in a row are alike and none is merged away.
  if (::inotify_add_watch(watcher, (root / ".frobbits-evaluation/workboard.tsv").c_str(), IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
    ::close(watcher);
    return -1;
  }
  act();
  int opens = 0;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(watcher, buffer, sizeof buffer)) > 0;)
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->mask & IN_OPEN) ++opens;
      at += sizeof(inotify_event) + event->len;
    }
  ::close(watcher);
  return opens;
}

}  // namespace frobbits::testing
