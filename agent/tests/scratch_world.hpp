#pragma once
// A temporary folder for unit tests that touch the file system, entered as the working
// directory for the test's lifetime and removed afterwards.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"

namespace frobbits::testing {

class ScratchWorld {
 public:
  ScratchWorld() : previous_(std::filesystem::current_path()) {
    std::string tmpl = (corvane::files::tempDirectory() / "corvane-unit-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a scratch folder");
    root_ = std::filesystem::canonical(tmpl);
    std::filesystem::current_path(root_);
  }
  ~ScratchWorld() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(root_, ec);
  }
  ScratchWorld(const ScratchWorld&) = delete;
  ScratchWorld& operator=(const ScratchWorld&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Writes a file below the root, making its folders.
  void write(const std::filesystem::path& relative, const std::string& contents) const {
    const auto p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    if (auto r = corvane::files::writeFileAtomic(p, contents); !r) throw std::runtime_error(r.error());
    std::filesystem::remove(p.string() + ".lock");
  }
  void mkdir(const std::filesystem::path& relative) const { std::filesystem::create_directories(root_ / relative); }
  // Enters a folder below the root (made when missing).
  void enter(const std::filesystem::path& relative) const {
    mkdir(relative);
    std::filesystem::current_path(root_ / relative);
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path root_;
};

// The one clock fixed at a stamp for the guard's lifetime.
class FixedClock {
 public:
  explicit FixedClock(std::string_view stamp) { corvane::clock::setFixedTime(corvane::clock::parseStamp(stamp)); }
  ~FixedClock() { corvane::clock::setFixedTime(std::nullopt); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;
};

// A scratch world with an empty "frobbit.config", so the evaluation root is found, and the
// clock held at a fixed time until the world goes.
class EvaluationWorld : public ScratchWorld {
 public:
  explicit EvaluationWorld(const char* stamp = "2026-12-27T08:00:00Z") {
    write("frobbit.config", "");
    at(stamp);
  }
  ~EvaluationWorld() { corvane::clock::setFixedTime(std::nullopt); }
  static void at(const char* stamp) { corvane::clock::setFixedTime(corvane::clock::parseStamp(stamp)); }
  std::filesystem::path evaluationRoot() const { return root() / ".frobbits-evaluation"; }
  // The whole file below the evaluation root, or "<none>".
  std::string evaluationFile(std::string_view name) const {
    return corvane::files::readFile(evaluationRoot() / name).valueOr("<none>");
  }
};

}  // namespace frobbits::testing
