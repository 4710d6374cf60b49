#pragma once
// Frobbits.Challenges.Zuriduraza: what bounty planning through Pallex "accelerate-file" needs
// besides the run itself: who may plan (the "accelerate" tool or the "accelerate-planner"
// powerup), a bounty's staged steps, the text tests applied to the planner's reply, and the
// temporary file that hands the plan to Pallex for the length of one call.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvane/core/files.hpp"
#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits::challenges {

// Passes with the tool "accelerate" (the inventory is then not read) or an owned
// "accelerate-planner"; otherwise "need accelerate tool or buy-powerup <name>
// accelerate-planner", or "inventory unavailable: <message>".
corvane::Result<void> checkAccelerateAccess(const FrobbitOperator& profile);
// The rule behind every accelerate access check: whether the profile holds the tool
// "accelerate" (the inventory is then not read) or an owned "accelerate-planner"; the
// inventory's message when it cannot be read.
corvane::Result<bool> holdsAccelerateAccess(const FrobbitOperator& profile);
// The bounty's plan steps (the catalogue's table).
std::vector<std::string> bountySteps(const VadireBounty& bounty);
// Every non-empty suffix, longest first (code points); none for the empty text.
std::vector<std::string> tails(std::string_view text);
bool isPrefixOf(std::string_view prefix, std::string_view text);
// Whether the needle is a prefix of one of the text's non-empty suffixes: the empty text
// contains nothing, not even the empty needle.
bool accelerateContains(std::string_view needle, std::string_view text);

// The plan file of one "accelerate-file" call: created in $TMPDIR (the prefix, "-" and a
// unique part, mode 0600), holding exactly the content and closed before the action
// runs; removed on every way out, a failed write included. A removal that fails names the
// leftover path on standard error and the action's result stands.
class AccelerateTempFile {
 public:
  // Throws when it cannot be made.
  explicit AccelerateTempFile(std::string_view content, std::string_view prefix = "frobbits-accelerator");
  ~AccelerateTempFile();
  AccelerateTempFile(const AccelerateTempFile&) = delete;
  AccelerateTempFile& operator=(const AccelerateTempFile&) = delete;
  std::string path() const { return file_.path().string(); }

 private:
  corvane::files::TempFile file_;
};

template <class Action>
auto withAccelerateTempFile(std::string_view content, Action&& action,
                            std::string_view prefix = "frobbits-accelerator") {
  const AccelerateTempFile file(content, prefix);
  return std::forward<Action>(action)(file.path());
}

// The planning half of `challenge-accelerate-run`, for a Vadire with access whose firm has no
// live workflow for the bounty: sizes the steps against the turn budget, has Pallex
// "accelerate-file" judge the plan, lands a drill record and a bounty row, and for an accepted
// plan creates the firm workflow and the accelerator state. Moves no money. The report's
// "workflow-id: " line names the new workflow, or "none".
std::string runBounty(const VadireBounty& bounty, const FrobbitOperator& profile);

// `challenge-accelerate-run <bounty-id> <operator>`: the ordered checks (environment, bounty,
// profiles, operator, rank, access, firm, live workflow), then the reuse report or the planning
// run. Every refusal is a report; nothing is thrown for one.
std::string challengeAccelerateRun(const std::string& bountyId, const std::string& operatorName);

}  // namespace frobbits::challenges
