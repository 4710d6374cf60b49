/*
 * Keeps one state file per bounty and ties the stages of a firm workflow to the cursor in it. The
 * file is created from a plan, or rebuilt from the stages when it is missing; after that the read
 * side loads it to report progress, choose the next stage and hold later ones pending. Stage
 * outcomes go back through syncStage, which does the read, change and write under one lock. Each
 * route to a bounty's file passes through bountyAcceleratorPath, so readers and writers meet at
 * the same path. Workflows of another source kind are turned away before a path is built.
 */
#include "frobbits/zuriduraza/runtime.hpp"

#include <algorithm>
#include <functional>

#include "accelerator/error.hpp"
#include "accelerator/runtime.hpp"
#include "accelerator/state_decode.hpp"
#include "accelerator/state_file.hpp"
#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/paths.hpp"
#include "corvane/core/textform.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/text.hpp"
#include "frobbits/zuriduraza/plan.hpp"

namespace frobbits::zuriduraza {

namespace {

accelerator::State freshState(const VadireBounty& bounty, const std::string& operatorName,
                              const std::string& extraRule, const std::vector<std::string>& hints,
                              const std::vector<std::string>& steps) {
  const std::string stamp = stampNow();
  return accelerator::linearStateFromSpec(bountyPlanSpec(bounty, operatorName, extraRule, hints, 1, steps), stamp);
}

}  // namespace

// Works by code point, not by byte, so letters outside ASCII survive. "Bounty #12/A" becomes
// "bounty12a": the space, the hash and the slash are dropped and the capitals lowered.
std::string safeName(std::string_view name) {
  std::string out;
  // The loop header has no step because utf8::next moves pos past the character it reads.
  for (std::size_t pos = 0; pos < name.size();) {
    const char32_t c = corvane::unicode::toLower(corvane::utf8::next(name, pos));
    if (corvane::unicode::isLetter(c) || corvane::unicode::isNumber(c) || c == '.' || c == '_' || c == '-') {
      corvane::utf8::append(out, c);
    }
  }
  return out.empty() ? "unnamed" : out;
}

// The id is cleaned here, so callers pass the raw bounty id and need not call safeName first.
corvane::Result<std::string> bountyAcceleratorPath(std::string_view bountyId) {
  auto root = frobbit::frobbitsEvaluationRootPath();
  if (!root) return corvane::fail(root.error());
  return accelerator::statePathUnder(*root, "nvidia", "frobbits", safeName(bountyId));
}

// The path is returned beside the state so that callers can name the file in their reports without
// building it a second time.
corvane::Result<std::pair<std::string, accelerator::State>> loadBountyState(std::string_view bountyId) {
  auto path = bountyAcceleratorPath(bountyId);
  if (!path) return corvane::fail(path.error());
  auto state = accelerator::readStateFile(*path);
  if (!state) return corvane::fail(state.error());
  return std::make_pair(*path, std::move(*state));
}

std::string stampNow() { return corvane::clock::nowStamp(); }

// There is no check for an existing file, so outcomes recorded at the path are lost. Use
// ensureBountyAccelerator where progress must be kept.
corvane::Result<std::string> writeLinearAccelerator(const std::string& path, const VadireBounty& bounty,
                                                    const std::string& operatorName, const std::string& extraRule,
                                                    const std::vector<std::string>& hints,
                                                    const std::vector<std::string>& steps) {
  accelerator::saveState(path, freshState(bounty, operatorName, extraRule, hints, steps));
  return path;
}

corvane::Result<std::string> ensureBountyAccelerator(const VadireBounty& bounty, const std::string& operatorName,
                                                     const std::string& extraRule,
                                                     const std::vector<std::string>& hints,
                                                     const std::vector<std::string>& steps) {
  auto path = bountyAcceleratorPath(bounty.bountyId);
  if (!path) return path;
  // An existing file is accepted as it stands, without being parsed. The operator, rule, hints and
  // steps of this call then have no effect on it.
  if (corvane::files::isFile(*path)) return path;
  const std::string text = accelerator::stateFileText(freshState(bounty, operatorName, extraRule, hints, steps));
  // From here on failures are thrown as AcceleratorError, while a path that cannot be built comes
  // back as a failed result. Callers have to deal with both.
  if (auto made = corvane::files::ensureDirectory(corvane::paths::directoryPart(*path)); !made) {
    throw accelerator::AcceleratorError(made.error());
  }
  if (auto created = corvane::files::createFileAtomic(*path, text); !created) {
    throw accelerator::AcceleratorError(created.error());
  }
  return path;
}

bool isBountyWorkflow(const workflow::AccelerateWorkflow& workflow) { return workflow.workflowSourceKind == "bounty"; }

// Three cases give the empty text: a workflow not made for a bounty, a path that cannot be built
// and a state that cannot be read. A caller cannot tell them apart; cursorSummaryLine reports the
// error text instead.
std::string cadencePacketForWorkflow(const workflow::AccelerateWorkflow& workflow, const std::string& agent) {
  if (!isBountyWorkflow(workflow)) return "";
  auto path = bountyAcceleratorPath(workflow.workflowSourceId);
  if (!path) return "";
  auto state = accelerator::readStateFile(*path);
  if (!state) return "";
  return accelerator::renderCadencePacket(*state, agent);
}

std::string cursorSummaryLine(const workflow::AccelerateWorkflow& workflow) {
  if (!isBountyWorkflow(workflow)) return "accelerator-cursor: n/a";
  auto loaded = loadBountyState(workflow.workflowSourceId);
  if (!loaded) return "accelerator-cursor: unavailable (" + loaded.error() + ")";
  const auto& [path, state] = *loaded;
  std::vector<std::string> slots;
  slots.reserve(state.stateSlots.size());
  // A slot with index 2 and status s is shown as "2:s". The slots keep the order they have in the
  // state.
  for (const auto& slot : state.stateSlots) slots.push_back(std::to_string(slot.slotIndex) + ":" + slot.slotStatus);
  return "accelerator-cursor: " + std::to_string(state.stateCursorSlot) + " agents=" + joinWith(",", state.stateAgents) +
         " path=" + path + " slots=" + joinWith(",", slots);
}

// The first line tells the outcome: "unavailable" when no path could be built, the reader's own
// error when the file did not load, "ok" otherwise. The path is printed in the last two cases, so
// a file that fails to read can still be found.
std::string statusForBounty(std::string_view bountyId) {
  auto path = bountyAcceleratorPath(bountyId);
  if (!path) return "accelerator-state: unavailable\nerror: " + path.error();
  auto state = accelerator::readStateFile(*path);
  if (!state) return "accelerator-state: " + state.error() + "\npath: " + *path;
  return "accelerator-state: ok\nauthority: accelerator-cursor\npath: " + *path +
         "\ncursor-slot: " + std::to_string(state->stateCursorSlot) + "\nagents: " + joinWith(", ", state->stateAgents) +
         "\nslots: " + std::to_string(state->stateSlots.size()) + "\n" + accelerator::renderStateStatus(*state) + "\n";
}

namespace {

using workflow::StageState;
using workflow::WorkflowStage;

// The pointers refer into the caller's vector, so they hold only while that vector lives and is
// not resized. The filter is a plain function pointer, which means that only lambdas without
// captures can be passed.
std::vector<const WorkflowStage*> byOrder(const std::vector<WorkflowStage>& stages, bool (*keep)(StageState)) {
  std::vector<const WorkflowStage*> out;
  for (const auto& stage : stages) {
    if (keep(stage.stageState)) out.push_back(&stage);
  }
  // The stable sort keeps stages of equal order in their ledger order, which nextAvailable relies
  // on to pick the earlier one.
  std::stable_sort(out.begin(), out.end(),
                   [](const WorkflowStage* a, const WorkflowStage* b) { return a->stageOrder < b->stageOrder; });
  return out;
}

// Builds the plan from the stages' objectives first, then replays the verified stages on the fresh
// state as landings. The workflow carries no bounty text here, so the source id also fills the
// place that bountyPlanSpec gives to the prompt.
accelerator::State rehydratedState(const workflow::AccelerateWorkflow& workflow,
                                   const std::vector<WorkflowStage>& stages, const std::string& stamp) {
  std::vector<std::string> steps;
  // Superseded stages give no step; stages in any other state do, failed and blocked ones
  // included.
  for (const WorkflowStage* stage : byOrder(stages, [](StageState s) { return s != StageState::StageSuperseded; })) {
    steps.push_back(stage->stageObjective);
  }
  // With no stage left the plan still gets one step, so it is never built from an empty list.
  if (steps.empty()) steps.push_back("complete bounded implementation");
  const accelerator::LinearPlanSpec plan{
      workflow.workflowSourceId,
      "nvidia",
      "frobbits",
      1,
      workflow.workflowSourceId,
      workflow.workflowManager,
      firmTrackAgents(workflow.workflowManager),
      {"rehydrated from TSV projection; accelerator is progress authority"},
      steps,
      {"src/"},
      {},
  };
  accelerator::State state = accelerator::linearStateFromSpec(plan, stamp);
  std::vector<std::int64_t> verified;
  for (const auto& stage : stages) {
    if (stage.stageState == StageState::StageVerified) verified.push_back(stage.stageOrder);
  }
  // Landings are replayed in ascending order because the cursor is advanced after each one.
  // Verified stages found as 3, 1, 2 are landed as 1, 2, 3, so that each landing finds the earlier
  // ones already recorded.
  std::sort(verified.begin(), verified.end());
  for (std::int64_t n : verified) {
    // Each landing is made on the state left by the one before and replaces it. The evidence
    // "rehydrate" marks these landings as rebuilt from the ledger, apart from those that
    // syncVerifiedStage records with the stage's own evidence.
    state = accelerator::acceptFirmSlotLand(workflow.workflowManager, n, "rehydrate",
                                            "tsv stageOrder " + std::to_string(n) + " was verified", stamp, state);
    state = accelerator::advanceWhenReady(state).first;
  }
  return state;
}

// The text ends with one line feed when there are no collisions, and with an extra empty line
// after a collision list.
std::string authorityBlock(const std::string& path, const accelerator::State& state) {
  std::string out = "accelerator-authority: active\npath: " + path +
                    "\ncursor-slot: " + std::to_string(state.stateCursorSlot) +
                    "\nagents: " + joinWith(", ", state.stateAgents) +
                    "\ngate: only stageOrder == cursor may run; later stages held pending"
                    "\nstage-ledger: projection (land/assign/spend)\n";
  const std::vector<std::string> collisions = accelerator::collisionSummary(state);
  if (collisions.empty()) return out + "path-collisions: none\n";
  out += "path-collisions:\n";
  for (const auto& line : collisions) out += "  " + line + "\n";
  return out + "\n";
}

// The agent whose track a stage outcome changes: its operator, else the manager.
std::string stageAgent(const workflow::AccelerateWorkflow& workflow, const WorkflowStage& stage) {
  return stage.stageAssignedOperator.empty() ? workflow.workflowManager : stage.stageAssignedOperator;
}

// One locked read-change-write of the bounty's state; the report of `change`, or the skip,
// path or reader text.
std::string syncStage(const workflow::AccelerateWorkflow& workflow,
                      const std::function<std::string(const std::string& path, const accelerator::State&,
                                                      accelerator::State& next)>& change) {
  // The kind check, the path error and the missing file are all answered with plain text, so a
  // caller that must know whether the state changed has to read the report.
  if (!isBountyWorkflow(workflow)) return "accelerator-sync: skip (not a bounty workflow)";
  auto path = bountyAcceleratorPath(workflow.workflowSourceId);
  if (!path) return "accelerator-sync: path error: " + path.error();
  const std::string missing = "accelerator-sync: missing accelerator state: " + *path;
  // Answered before any lock, so a missing state leaves no folder or lock file behind.
  if (!corvane::files::isFile(*path)) return missing;
  // The update hands back only a refusal, so the report of a successful change leaves the lambda
  // through this variable.
  std::string report;
  auto refusal = accelerator::lockedStateUpdate(*path, [&](std::string& contents) -> std::optional<std::string> {
    // The file is checked again under the lock, since it may have gone between the first check and
    // the moment the lock was taken.
    if (!corvane::files::isFile(*path)) return missing;
    auto state = accelerator::parseStateText(contents);
    // Text that does not parse ends the update here, before contents is touched, and the parser's
    // error becomes the answer.
    if (!state) return "accelerator-sync: " + state.error();
    accelerator::State next;
    // `next` starts as an empty state and is written out whole, so `change` must fill it
    // completely on each path it takes.
    report = change(*path, *state, next);
    contents = accelerator::stateFileText(next);
    return std::nullopt;
  });
  return refusal ? *refusal : report;
}

}  // namespace

std::optional<WorkflowStage> nextAvailable(const std::vector<WorkflowStage>& stages) {
  const auto available = byOrder(stages, [](StageState s) { return s == StageState::StageAvailable; });
  if (available.empty()) return std::nullopt;
  // The stage is copied out, so the result does not depend on the caller's vector.
  return *available.front();
}

// With the cursor at 2, a running stage of order 2 is returned unchanged, while one of order 3
// comes back pending. Only a copy is altered; the ledger's own stage is not.
WorkflowStage constrainStage(std::int64_t cursor, const WorkflowStage& stage) {
  if (stage.stageOrder <= cursor) return stage;
  switch (stage.stageState) {
    case StageState::StageAvailable:
    case StageState::StageAssigned:
    case StageState::StageRunning:
    case StageState::StageLanded: {
      WorkflowStage held = stage;
      held.stageState = StageState::StagePending;
      return held;
    }
    // States that are not listed above, such as verified or superseded, pass through even beyond
    // the cursor, so a recorded outcome is not turned back into pending.
    default:
      return stage;
  }
}

// Stages are matched by their stageOrder, not by their position in the vector. The text tells
// which source made the choice: the cursor, or the ledger's next available stage.
std::pair<std::optional<WorkflowStage>, std::string> nextAuthoritativeStage(
    const workflow::AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages) {
  if (!isBountyWorkflow(workflow)) return {nextAvailable(stages), "accelerator-authority: n/a"};
  auto loaded = loadBountyState(workflow.workflowSourceId);
  if (!loaded) return {nextAvailable(stages), "accelerator-authority: missing; TSV next-available"};
  const std::int64_t k = loaded->second.stateCursorSlot;
  for (const auto& stage : stages) {
    if (stage.stageOrder != k) continue;
    switch (stage.stageState) {
      case StageState::StagePending:
      case StageState::StageAvailable:
        return {stage, "accelerator-authority: cursor-slot=" + std::to_string(k)};
      // A stage already under way is returned too, with its state added to the line, so the caller
      // can tell it from one that has yet to start.
      case StageState::StageAssigned:
      case StageState::StageRunning:
        return {stage, "accelerator-authority: cursor-slot=" + std::to_string(k) +
                           " state=" + corvane::textform::show(stage.stageState)};
      // The break leaves only the switch, so the search goes on to a later stage of the same
      // order. If none fits, the fallback below the loop answers.
      default:
        break;
    }
  }
  return {nextAvailable(stages), "accelerator-authority: no stage at cursor " + std::to_string(k)};
}

// An existing file is returned without a look at the stages; they matter only when the state has
// to be rebuilt. A non-bounty workflow is a failed result, whereas file-system failures are
// thrown.
corvane::Result<std::string> ensureAcceleratorForWorkflow(const workflow::AccelerateWorkflow& workflow,
                                                          const std::vector<WorkflowStage>& stages) {
  if (!isBountyWorkflow(workflow)) return corvane::fail("not a bounty workflow");
  auto path = bountyAcceleratorPath(workflow.workflowSourceId);
  if (!path) return path;
  if (corvane::files::isFile(*path)) return path;
  const std::string text = accelerator::stateFileText(rehydratedState(workflow, stages, stampNow()));
  if (auto made = corvane::files::ensureDirectory(corvane::paths::directoryPart(*path)); !made) {
    throw accelerator::AcceleratorError(made.error());
  }
  if (auto created = corvane::files::createFileAtomic(*path, text); !created) {
    throw accelerator::AcceleratorError(created.error());
  }
  return path;
}

std::pair<std::vector<WorkflowStage>, std::string> alignStagesToAcceleratorAuthority(
    const workflow::AccelerateWorkflow& workflow, const std::vector<WorkflowStage>& stages) {
  if (!isBountyWorkflow(workflow)) return {stages, "accelerator-authority: n/a (non-bounty)"};
  (void)ensureAcceleratorForWorkflow(workflow, stages);
  // The result of the ensure step is dropped because this load settles the matter: a path error or
  // an unreadable file shows up here as well, and the stages then go back ungated. An exception
  // from that step still reaches the caller.
  auto loaded = loadBountyState(workflow.workflowSourceId);
  if (!loaded) {
    return {stages, "accelerator-authority: missing (" + loaded.error() + "); TSV projection used without cursor gate"};
  }
  const auto& [path, state] = *loaded;
  std::vector<WorkflowStage> aligned;
  aligned.reserve(stages.size());
  for (const auto& stage : stages) aligned.push_back(constrainStage(state.stateCursorSlot, stage));
  return {std::move(aligned), authorityBlock(path, state)};
}

// The landing and the cursor move go into the same locked write, so no reader of the lock sees one
// without the other. The slot is the stage's order, and "advanced" says whether this landing moved
// the cursor.
std::string syncVerifiedStage(const workflow::AccelerateWorkflow& workflow, const WorkflowStage& stage) {
  return syncStage(workflow, [&](const std::string& path, const accelerator::State& state, accelerator::State& next) {
    const std::string stamp = stampNow();
    const std::string agent = stageAgent(workflow, stage);
    const auto landed = accelerator::acceptFirmSlotLand(agent, stage.stageOrder, stage.stageEvidenceRef,
                                                        "verified stage " + stage.stageId, stamp, state);
    auto [advanced, moved] = accelerator::advanceWhenReady(landed);
    next = std::move(advanced);
    return "accelerator-sync: ok\nauthority: accelerator-cursor\npath: " + path +
           "\nslot: " + std::to_string(stage.stageOrder) + "\nagent: " + agent +
           "\nagents: " + joinWith(", ", next.stateAgents) + "\nadvanced: " + (moved ? "yes" : "no") +
           "\ncursor: " + std::to_string(next.stateCursorSlot) + "\n";
  });
}

// Unlike syncVerifiedStage, this records the attempt without calling advanceWhenReady. The reason
// is passed on beside the stage's evidence reference, and the stamp is taken inside the lock.
std::string syncFailedStage(const workflow::AccelerateWorkflow& workflow, const WorkflowStage& stage,
                            const std::string& reason) {
  return syncStage(workflow, [&](const std::string& path, const accelerator::State& state, accelerator::State& next) {
    next = accelerator::recordFailedAttempt(stageAgent(workflow, stage), stage.stageOrder, "failed",
                                            stage.stageEvidenceRef, reason, stampNow(), state);
    return "accelerator-sync: attempt-recorded\npath: " + path + "\nslot: " + std::to_string(stage.stageOrder);
  });
}

}  // namespace frobbits::zuriduraza
