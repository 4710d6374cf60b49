/*
 * Gives each test a private config tree on disk. The guards copy the old environment while the
 * fixture object is built, before SetUp points the variable at a new folder. They put the old
 * values back when the object is destroyed, after TearDown has deleted that folder.
 */
#pragma once
// A fixture whose XDG_CONFIG_HOME is a fresh temporary folder, so the key store of each test
// starts empty; the variable is restored afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "corvane/core/files.hpp"

namespace connector::testing {

namespace fs = std::filesystem;

class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    // Copied because a later setenv may invalidate getenv's pointer; an unset variable stays
    // nullopt, distinct from an empty one.
    if (const char* v = std::getenv(name)) saved_ = v;
  }
  ~EnvGuard() {
    if (saved_) ::setenv(name_, saved_->c_str(), 1);
    else ::unsetenv(name_);
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the template must be a mutable string.
    std::string tmpl = (corvane::files::tempDirectory() / "connector-store-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path config() const { return root_ / "corvane"; }
  void put(const fs::path& relative, const std::string& contents) const {
    fs::create_directories((config() / relative).parent_path());
    ASSERT_TRUE(corvane::files::writeFileAtomic(config() / relative, contents));
  }
  std::string read(const fs::path& relative) const { return corvane::files::readFile(config() / relative).valueOr("<missing>"); }
  static unsigned modeOf(const fs::path& p) {
    struct stat st{};
    // A failed stat gives 07777, so a check for 0600 fails on a missing file.
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777;
  }

  EnvGuard xdg_{"XDG_CONFIG_HOME"};
  EnvGuard home_{"HOME"};
  fs::path root_;
};

}  // namespace connector::testing
