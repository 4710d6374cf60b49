#pragma once
// Frobbits.Seeds.Render: the fixed texts that describe the seed benchmark and list its
// catalogue. Built once; no model call, no file.
#include <string>

#include "frobbits/types.hpp"

namespace frobbits::seeds {

// The answer of "seed-test": seven lines.
const std::string& seedTestText();
// "seed-level-1:" and one line per level-1 question; the expected answers are not shown.
const std::string& seedLevel1Text();
// Five fixed lines and one line per level-2 scenario; the phrase lists are not shown.
const std::string& seedLevel2Text();

// "  <number>. [<kind>] <prompt>", no line feed.
std::string renderSeedQuestion(const SeedQuestion& question);
// "  <number>. [<kind>] <title>: <prompt>", no line feed.
std::string renderSeedScenario(const SeedScenario& scenario);

}  // namespace frobbits::seeds
