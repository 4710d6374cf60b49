#pragma once
// Frobbits.Workboard.Profiles: the links between the workboard and the agent profiles. A
// terminal outcome of a job moves its agent's reliability and counts (once per job, marked by
// "profile-applied" in the row's notes), the assigned jobs ready for dispatch are listed, and
// the best-matching agent for a job is picked. Every operation reads the stores anew.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits::workboard {

// "completed", "returned", "done", "failed", "blocked".
const std::vector<std::string>& profileTerminalStatuses();
// +2 up to 100 for a completed status, -3 down to 0 for a failed one, else unchanged.
std::int64_t adjustReliabilityForTerminal(std::int64_t reliability, std::string_view status);
FrobbitOperator applyTerminalToOperator(FrobbitOperator profile, std::string_view status);
bool profileAppliedInNotes(std::string_view notes);
// "profile-applied" for blank notes, "<notes>; profile-applied" otherwise, unchanged when marked.
std::string appendProfileAppliedNote(std::string_view notes);
// Seeds an empty store, then applies the status to every profile of that name and rewrites
// "agents.tsv"; "operator profile not found: <name>" when none bears it.
corvane::Result<void> updateOperatorProfileFromTerminal(std::string_view operatorName, std::string_view status);
// The update above for a known agent and a terminal status; reports nothing.
void applyTerminalProfileUpdate(std::string_view operatorName, std::string_view status);
// Applies a terminal status to the profile of the operator of the job's first row, unless
// that row already carries the marker, and then marks every row of the job. Reports nothing.
void maybeApplyProfileForJob(std::string_view jobId, std::string_view status);
// The operator of the job's first row; empty when there is none.
std::string workboardRowOperator(std::string_view jobId);
// The merged jobs whose workboard row is "assigned" to a known agent, in merged-job order.
std::vector<WorldJob> assignedJobsForDispatch();
// The admitted agent with the highest live match score of at least 50 (ties: the name that
// sorts last), or "unassigned".
std::string pickBestOperatorNameForJob(const WorldJob& job);

}  // namespace frobbits::workboard
