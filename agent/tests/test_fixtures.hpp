#pragma once
// The shared fixtures of tests/fixtures, found from the source tree's root.
#include <filesystem>
#include <string>

#include "corvane/core/files.hpp"

namespace corvane::testing {

inline std::filesystem::path fixturePath(const std::string& relative) {
  return std::filesystem::path(CORVANE_SOURCE_DIR) / "tests" / "fixtures" / relative;
}

inline std::string readFixture(const std::string& relative) {
  return corvane::files::readText(fixturePath(relative)).valueOr("");
}

}  // namespace corvane::testing
