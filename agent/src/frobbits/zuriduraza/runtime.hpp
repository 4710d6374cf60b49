#pragma once
// Frobbits.Zuriduraza.Runtime: the one accelerator state of every bounty worked as a firm
// workflow, under <evaluation root>/accelerators/nvidia/frobbits/<safe name>.json, and the
// read-only views of it that the workflow and challenge commands show.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "accelerator/state.hpp"
#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits::zuriduraza {

// Lower-cased (simple mapping) letters and numbers and "._-"; "unnamed" when nothing is left.
// Unlike the fixture names, nothing stands in for a dropped character.
std::string safeName(std::string_view name);
// The only way a bounty id reaches a path; the evaluation root's error passes unchanged.
corvane::Result<std::string> bountyAcceleratorPath(std::string_view bountyId);
corvane::Result<std::pair<std::string, accelerator::State>> loadBountyState(std::string_view bountyId);
// "%Y-%m-%dT%H:%M:%SZ", whole seconds.
std::string stampNow();
// A fresh linear state (document version 1) written over whatever is at the path.
corvane::Result<std::string> writeLinearAccelerator(const std::string& path, const VadireBounty& bounty,
                                                    const std::string& operatorName, const std::string& extraRule,
                                                    const std::vector<std::string>& hints,
                                                    const std::vector<std::string>& steps);
// Creates the bounty's state only where no file stands: the file is linked into place whole,
// so a state written meanwhile (and the outcomes recorded in it) is never replaced. A folder
// in the way is a file-system failure, raised.
corvane::Result<std::string> ensureBountyAccelerator(const VadireBounty& bounty, const std::string& operatorName,
                                                     const std::string& extraRule,
                                                     const std::vector<std::string>& hints,
                                                     const std::vector<std::string>& steps);

// Whether the workflow was made for a bounty (exactly "bounty").
bool isBountyWorkflow(const workflow::AccelerateWorkflow& workflow);
// The cadence packet of the agent, or "" for any failure.
std::string cadencePacketForWorkflow(const workflow::AccelerateWorkflow& workflow, const std::string& agent);
// "accelerator-cursor: <n> agents=<a,b> path=<p> slots=<i:status,...>", one line.
std::string cursorSummaryLine(const workflow::AccelerateWorkflow& workflow);
// The status block of the bounty's state, ending with an empty line when the state reads.
std::string statusForBounty(std::string_view bountyId);

// --- the cursor gate ---
// The stage the accelerator cursor authorises, or the available stage of lowest order when the
// workflow is no bounty's or its state does not load; with the "accelerator-authority: " line.
std::pair<std::optional<workflow::WorkflowStage>, std::string> nextAuthoritativeStage(
    const workflow::AccelerateWorkflow& workflow, const std::vector<workflow::WorkflowStage>& stages);
// The available stage of lowest order (the earlier one of equal orders).
std::optional<workflow::WorkflowStage> nextAvailable(const std::vector<workflow::WorkflowStage>& stages);
// A stage beyond the cursor that is available, assigned, running or landed is held pending.
workflow::WorkflowStage constrainStage(std::int64_t cursor, const workflow::WorkflowStage& stage);

// --- rehydration and alignment ---
// The bounty's state file, rebuilt from the stage ledger when it is missing: one slot per kept
// stage, every verified stage landed by the manager. It is linked into place whole, so a
// state written meanwhile is never replaced.
corvane::Result<std::string> ensureAcceleratorForWorkflow(const workflow::AccelerateWorkflow& workflow,
                                                          const std::vector<workflow::WorkflowStage>& stages);
// The stages held to the cursor, with the authority block (or its one-line fallback).
std::pair<std::vector<workflow::WorkflowStage>, std::string> alignStagesToAcceleratorAuthority(
    const workflow::AccelerateWorkflow& workflow, const std::vector<workflow::WorkflowStage>& stages);

// --- stage outcomes ---
// A verified stage lands its slot (the cursor may move one slot); a failed one leaves an
// attempt record. Each is one locked update of the state file, so two commands recording
// outcomes at once both keep theirs.
std::string syncVerifiedStage(const workflow::AccelerateWorkflow& workflow, const workflow::WorkflowStage& stage);
std::string syncFailedStage(const workflow::AccelerateWorkflow& workflow, const workflow::WorkflowStage& stage,
                            const std::string& reason);

}  // namespace frobbits::zuriduraza
