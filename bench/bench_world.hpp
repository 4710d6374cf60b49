/*
 * The working directory belongs to the whole process, so relative paths in the measured code
 * resolve inside root_ only while the object lives.
 */
#pragma once
// A temporary world with "frobbit.config", entered as the working directory for a benchmark's
// lifetime and removed afterwards.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "corvane/core/files.hpp"

namespace corvane::bench {

class BenchWorld {
 public:
  BenchWorld() : previous_(std::filesystem::current_path()) {
    std::string tmpl = (files::tempDirectory() / "corvane-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so tmpl holds the real folder name only after the
    // call.
    if (::mkdtemp(tmpl.data())) root_ = tmpl;
    std::filesystem::current_path(root_);
    (void)files::writeFileAtomic(root_ / "frobbit.config", "runtime=r\n");
  }
  ~BenchWorld() {
    // Leave the folder before deleting it, so the process does not stay in a removed directory.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
  }
  // A copy would delete the same folder a second time.
  BenchWorld(const BenchWorld&) = delete;
  BenchWorld& operator=(const BenchWorld&) = delete;

  const std::filesystem::path& root() const { return root_; }
  void write(const std::string& relative, const std::string& text) const {
    std::filesystem::create_directories((root_ / relative).parent_path());
    (void)files::writeFileAtomic(root_ / relative, text);
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path root_;
};

}  // namespace corvane::bench
