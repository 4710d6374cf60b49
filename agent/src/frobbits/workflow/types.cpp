/*
 * Maps the two state enumerations to their ledger names and back, and works out a workflow's state
 * from its stages. Both directions use the same name tables, so a rendered name parses back to the
 * state it came from.
 */
#include "frobbits/workflow/types.hpp"

#include <array>

#include "corvane/core/utf8.hpp"

namespace frobbits::workflow {

namespace {

// A name's index is the value of its enumerator, so the order has to follow the declaration;
// swapping two names would change what stored rows mean.
constexpr std::array<std::string_view, 9> kStageNames = {"pending", "available", "assigned", "running", "landed",
                                                          "verified", "blocked",   "failed",   "superseded"};
constexpr std::array<std::string_view, 5> kWorkflowNames = {"pending", "running", "completed", "blocked", "failed"};

template <class E, std::size_t N>
std::optional<E> parseByName(const std::array<std::string_view, N>& names, std::string_view text) {
  // The tables are lower-case, so only the input is folded: "LANDED" matches index 4 and becomes
  // StageLanded.
  const std::string lowered = corvane::unicode::toLower(text);
  for (std::size_t i = 0; i < N; ++i)
    if (lowered == names[i]) return static_cast<E>(i);
  return std::nullopt;
}

}  // namespace

std::string renderStageState(StageState state) { return std::string(kStageNames[static_cast<std::size_t>(state)]); }

std::string renderWorkflowState(WorkflowState state) {
  return std::string(kWorkflowNames[static_cast<std::size_t>(state)]);
}

std::optional<StageState> parseStageState(std::string_view text) {
  return parseByName<StageState>(kStageNames, text);
}

std::optional<WorkflowState> parseWorkflowState(std::string_view text) {
  return parseByName<WorkflowState>(kWorkflowNames, text);
}

WorkflowState deriveWorkflowState(const std::vector<WorkflowStage>& stages) {
  bool anyLive = false, allVerified = true, anyActive = false, anyBlocked = false, anyFailed = false;
  for (const auto& stage : stages) {
    switch (stage.stageState) {
      case StageState::StageSuperseded:
        // Skips anyLive too, so a superseded stage has no effect on the result.
        continue;
      case StageState::StageVerified:
        break;
      case StageState::StageAvailable:
      case StageState::StageAssigned:
      case StageState::StageRunning:
      case StageState::StageLanded:
        anyActive = true;
        allVerified = false;
        break;
      case StageState::StageBlocked:
        anyBlocked = true;
        allVerified = false;
        break;
      case StageState::StageFailed:
        anyFailed = true;
        allVerified = false;
        break;
      case StageState::StagePending:
        allVerified = false;
        break;
    }
    anyLive = true;
  }
  // Has to come before the allVerified test, because allVerified is still true when no stage was
  // counted.
  if (!anyLive) return WorkflowState::WorkflowPending;
  if (allVerified) return WorkflowState::WorkflowCompleted;
  if (anyActive) return WorkflowState::WorkflowRunning;
  if (anyBlocked) return WorkflowState::WorkflowBlocked;
  if (anyFailed) return WorkflowState::WorkflowFailed;
  // Reached, for example, with one verified and one pending stage: allVerified is false, yet
  // nothing is active, blocked or failed.
  return WorkflowState::WorkflowPending;
}

}  // namespace frobbits::workflow
