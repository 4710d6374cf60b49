#pragma once
// The one child-process runner: an argument vector (never a shell), a working folder, standard
// input inherited, empty, given text or a closed pipe, both outputs captured at once (so a
// child that fills one pipe while we wait on the other cannot hang), optional line-by-line
// echo of standard error while the child runs, and the exit code or signal.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"

namespace corvane::process {

enum class Stdin { Inherit, Empty, Closed, Text };

struct Spec {
  std::vector<std::string> argv;             // argv[0] is the program (a path, or a name searched on PATH)
  std::filesystem::path workingDirectory;    // empty: the current one
  Stdin stdinMode = Stdin::Empty;
  std::string stdinText;                     // for Stdin::Text
  // Extra environment entries (name, value) laid over the inherited environment; a value of
  // std::nullopt removes the name.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  // Called with each line of standard error (without its line end) as it arrives.
  std::function<void(const std::string&)> onStderrLine;
};

struct Outcome {
  std::string out;
  std::string err;
  int exitCode = 0;   // the exit status; 128 + signal when killed by one
  int signal = 0;     // the signal that ended the child, 0 when it exited
  bool succeeded() const { return signal == 0 && exitCode == 0; }
};

// The most bytes one argument may hold on Linux, its terminating NUL included; a longer one
// makes the start fail with "argument list too long".
inline constexpr std::size_t kMaxArgumentBytes = 131072;
inline bool argumentFits(std::string_view argument) { return argument.size() < kMaxArgumentBytes; }

// Starts the child, waits for it and returns what it wrote. A program that cannot be started
// (missing, not executable, argument list too long) is a failure whose text says so.
Result<Outcome> run(const Spec& spec);
// True when run(spec) failed because the pipes to the child could not be made (too many open
// files, say): no child was started. Callers that promise a text for that case tell it apart
// from a program that cannot be started.
bool isPipeFailure(const Spec& spec, std::string_view error);

// Looks a program name up the way run() does: a name with a "/" is taken as it is, otherwise
// each PATH folder is tried.
std::optional<std::filesystem::path> findOnPath(const std::string& name);

}  // namespace corvane::process
