#pragma once
// The shared fixtures of tests/fixtures, found from this file's own place in the source tree.
#include <filesystem>
#include <string>

#include "corvane/core/files.hpp"

namespace corvane::testing {

inline std::filesystem::path fixturePath(const std::string& relative) {
  // From the source tree as the build names it, not __FILE__: a compiler cache may rewrite
  // that to a path relative to the build folder.
  return std::filesystem::path(CORVANE_AGENT_TESTS_DIR).parent_path().parent_path() / "tests" / "fixtures" / relative;
}

inline std::string readFixture(const std::string& relative) {
  return corvane::files::readText(fixturePath(relative)).valueOr("");
}

}  // namespace corvane::testing
