#include "frobbits/fixtures.hpp"

namespace frobbits {

std::string renderFixtureStatus(const std::vector<std::string>& paths) {
  std::string text = "fixtures: ok\ncount: " + std::to_string(paths.size()) + "\n";
  for (const auto& path : paths) text += "repo: " + path + "\n";
  return text;
}

corvane::Result<std::vector<std::string>> seedDrillFixtures() {
  // The fixture projects come with the compile drills, which are not part of this build yet.
  return corvane::fail("drill fixtures not available yet");
}

}  // namespace frobbits
