#pragma once
// Frobbits.Fixtures: the drill fixture projects that compile drills run against, and the status
// text the environment set-up prints after seeding them.
#include <string>
#include <vector>

#include "corvane/core/result.hpp"

namespace frobbits {

// "fixtures: ok", "count: <n>" and one "repo: <path>" line per path, each with a line feed.
std::string renderFixtureStatus(const std::vector<std::string>& paths);
// Makes the fixture project of every compile drill, in drill order; their directories.
corvane::Result<std::vector<std::string>> seedDrillFixtures();

}  // namespace frobbits
