/*
 * Checks which folder the configuration lookup returns for four states of XDG_CONFIG_HOME while
 * HOME stays fixed: an absolute path is used as is, and an unset, empty or relative one falls back
 * to .config under HOME.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "corvane/core/files.hpp"

namespace corvane::files {
namespace {

// Restores an environment variable when the test ends.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    // Unset leaves saved_ empty, which the destructor must tell apart from a variable set to "".
    if (const char* v = std::getenv(name)) saved_ = v;
  }
  ~EnvGuard() {
    if (saved_) ::setenv(name_, saved_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Not copied, so the name must outlive the guard, as string literals do.
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(UserConfigDirectory, XdgWhenAbsoluteElseHomeConfig) {
  EnvGuard home("HOME"), xdg("XDG_CONFIG_HOME");
  ::setenv("HOME", "/home/u", 1);
  const struct {
    const char* xdg;  // nullptr: unset
    const char* folder;
  } cases[] = {{nullptr, "/home/u/.config"}, {"", "/home/u/.config"}, {"/x/cfg", "/x/cfg"}, {"rel/cfg", "/home/u/.config"}};
  for (const auto& c : cases) {
    if (c.xdg) ::setenv("XDG_CONFIG_HOME", c.xdg, 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(userConfigDirectory(), c.folder) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_EQ(corvaneConfigDirectory(), std::string(c.folder) + "/corvane");
  }
}

}  // namespace
}  // namespace corvane::files
