// The workboard commands as processes on a generated 100,000-row board, against the floor of
// the same work measured in the same run: `awk` counting the statuses of the board and `cp` of
// it. Prints each command's wall time, its ratio to awk+cp and its peak RSS against the board's
// size. Targets: within 3x of awk+cp, peak RSS at most 3x the board.
//   corvane_workboard_process_bench [rows] [runs]      (default 100000 rows, best of 3 runs)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "corvane/core/files.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using corvane::files::readFile;
using corvane::files::writeFileAtomic;

struct Measure {
  double seconds = 0;
  long peakKb = 0;
};

// Runs the program (argument vector, no shell) in `cwd` with its output to /dev/null.
Measure runOnce(const std::vector<std::string>& argv, const fs::path& cwd) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", args[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const auto stop = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(stop - start).count(), usage.ru_maxrss};
}

// The best time and the largest peak of `runs` runs; `before` restores the board first.
template <class Before>
Measure best(int runs, const std::vector<std::vector<std::string>>& steps, const fs::path& cwd, Before before) {
  Measure out{1e9, 0};
  for (int r = 0; r < runs; ++r) {
    before();
    Measure total;
    for (const auto& step : steps) {
      const Measure m = runOnce(step, cwd);
      total.seconds += m.seconds;
      total.peakKb = std::max(total.peakKb, m.peakKb);
    }
    out.seconds = std::min(out.seconds, total.seconds);
    out.peakKb = std::max(out.peakKb, total.peakKb);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  const fs::path world = fs::temp_directory_path() / ("corvane-wb-bench-" + std::to_string(::getpid()));
  fs::create_directories(world);
  (void)writeFileAtomic(world / "frobbit.config", "runtime=r\n");
  const std::string frobbits = CORVANE_FROBBITS_BIN;
  runOnce({frobbits, "environment-setup"}, world);
  const fs::path board = world / ".frobbits-evaluation" / "workboard.tsv";
  std::string text = readFile(board).value();
  text.pop_back();  // the final empty line
  const char* statuses[] = {"completed", "returned", "failed", "blocked", "done"};
  const char* agents[] = {"wrench", "patchbit", "ledger", "quartz", "solder", "arbiter"};
  for (int i = 0; i < rows; ++i)
    text += "hist-" + std::to_string(i) + "\t" + statuses[i % 5] + "\t2026-01-01T00:00:00Z\t" + agents[i % 6] +
            "\treturns/hist-" + std::to_string(i) + ".txt\tev-" + std::to_string(i) + "\tq-" + std::to_string(i) +
            "\tnotes\n";
  // One job already assigned, for the realize command.
  const std::string assigned = "gan-compile-003\topen\t";
  if (const auto at = text.find(assigned); at != std::string::npos)
    text.replace(at, assigned.size(), "gan-compile-003\tassigned\t");
  text += "\n";
  (void)writeFileAtomic(board, text);
  const std::string pristine = text;
  const double boardMb = static_cast<double>(text.size()) / (1024.0 * 1024.0);
  const auto restore = [&] { (void)writeFileAtomic(board, pristine); };

  const Measure floor = best(runs,
                             {{"awk", "-F\t", "{ n[$2]++ } END { for (s in n) print s, n[s] }", board.string()},
                              {"cp", board.string(), (world / "board-copy.tsv").string()}},
                             world, [] {});
  std::printf("board: %d rows, %.1f MB\n", rows, boardMb);
  std::printf("%-40s %8s %8s %10s %8s\n", "command", "seconds", "ratio", "peak MB", "x board");
  std::printf("%-40s %8.3f %8.2f %10.1f %8.2f\n", "awk + cp (floor)", floor.seconds, 1.0, floor.peakKb / 1024.0,
              floor.peakKb / 1024.0 / boardMb);
  const std::vector<std::vector<std::string>> commands[] = {
      {{frobbits, "workboard-assign", "wrench", "gan-compile-001"}},
      {{frobbits, "workboard-auto-assign", "gan-compile-002"}},
      {{frobbits, "workboard-realize", "gan-compile-003"}},
      {{frobbits, "workboard"}},
  };
  for (const auto& command : commands) {
    const Measure m = best(runs, command, world, restore);
    std::string name;
    for (std::size_t i = 1; i < command[0].size(); ++i) name += (i > 1 ? " " : "") + command[0][i];
    std::printf("%-40s %8.3f %8.2f %10.1f %8.2f\n", name.c_str(), m.seconds, m.seconds / floor.seconds,
                m.peakKb / 1024.0, m.peakKb / 1024.0 / boardMb);
  }
  fs::remove_all(world);
  return 0;
}
