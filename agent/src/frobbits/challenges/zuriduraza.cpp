#include "frobbits/challenges/zuriduraza.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "corvane/core/files.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/powerup_inventory.hpp"
#include "frobbits/text.hpp"

namespace frobbits::challenges {

corvane::Result<bool> holdsAccelerateAccess(const FrobbitOperator& profile) {
  const auto& tools = profile.operatorTools;
  if (std::find(tools.begin(), tools.end(), "accelerate") != tools.end()) return true;
  const auto owned = ownedPowerups(profile.operatorName);
  if (!owned) return corvane::fail(owned.error());
  const auto& ids = owned.value();
  return std::find(ids.begin(), ids.end(), "accelerate-planner") != ids.end();
}

corvane::Result<void> checkAccelerateAccess(const FrobbitOperator& profile) {
  const auto holds = holdsAccelerateAccess(profile);
  if (!holds) return corvane::fail("inventory unavailable: " + holds.error());
  if (holds.value()) return corvane::success();
  return corvane::fail("need accelerate tool or buy-powerup " + profile.operatorName + " accelerate-planner");
}

std::vector<std::string> bountySteps(const VadireBounty& bounty) { return bountyWorkflowSteps(bounty); }

std::vector<std::string> tails(std::string_view text) {
  auto all = tailsOf(text);
  all.pop_back();  // the empty suffix
  return all;
}

bool isPrefixOf(std::string_view prefix, std::string_view text) { return prefixOf(prefix, text); }

bool accelerateContains(std::string_view needle, std::string_view text) {
  // Same answer as walking the suffixes, without building them.
  return !text.empty() && contains(needle, text);
}

namespace {

corvane::files::TempFile writtenPlanFile(std::string_view content, std::string_view prefix) {
  auto file = corvane::files::TempFile::create({}, prefix);
  if (!file) throw std::runtime_error(file.error());
  corvane::files::TempFile guard = std::move(file.value());
  // A failed write takes the file with it when the guard goes.
  if (auto written = guard.write(content); !written) throw std::runtime_error(written.error());
  return guard;
}

}  // namespace

AccelerateTempFile::AccelerateTempFile(std::string_view content, std::string_view prefix)
    : file_(writtenPlanFile(content, prefix)) {}

AccelerateTempFile::~AccelerateTempFile() {
  const std::string path = file_.path().string();
  if (!file_.remove()) std::fprintf(stderr, "frobbits: temporary plan file left behind: %s\n", path.c_str());
}

}  // namespace frobbits::challenges
