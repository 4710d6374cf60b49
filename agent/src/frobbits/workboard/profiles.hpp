#pragma once
// Frobbits.Workboard.Profiles: where the workboard and the roster meet. The link from a job's
// terminal outcome on the workboard to the profile of the agent that held it, the assigned jobs
// that are ready for dispatch, and the best-matching agent for a job.
//
// A job's terminal outcome changes the profile of the agent that held it. A completed outcome raises the agent's reliability and
// completed count, a failed one lowers the reliability and raises the failed count. Through a
// job, an outcome is applied once: the row's notes then carry the marker "profile-applied".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"

namespace frobbits::workboard {

// The completed words followed by the failed words of the profile store.
const std::vector<std::string>& profileTerminalStatuses();
// +2 up to 100 on a completed status, -3 down to 0 on a failed one, else unchanged.
std::int64_t adjustReliabilityForTerminal(std::int64_t reliability, std::string_view status);
FrobbitOperator applyTerminalToOperator(FrobbitOperator profile, std::string_view status);
bool profileAppliedInNotes(std::string_view notes);
// Blank notes become "profile-applied"; others gain "; profile-applied"; marked notes stay.
std::string appendProfileAppliedNote(std::string_view notes);

// Applies the status to every profile of that name in "agents.tsv" (seeded first when empty),
// under the store's lock; "operator profile not found: " and the name when none has it.
corvane::Result<void> updateOperatorProfileFromTerminal(std::string_view name, std::string_view status);
// The same for a terminal status and a name that has a profile; anything else writes nothing.
// Reports nothing.
void applyTerminalProfileUpdate(std::string_view name, std::string_view status);
// The operator of the job's first workboard row; empty when there is none.
std::string workboardRowOperator(std::string_view jobId);
// Applies a terminal status to the profile of the job's operator unless the job's row is
// already marked, then marks the row. Reports nothing: each failure ends it quietly.
void maybeApplyProfileForJob(std::string_view jobId, std::string_view status);

// The merged jobs, in merged order, whose id has a row "assigned" to a stored agent. A store
// that cannot be read gives none.
std::vector<WorldJob> assignedJobsForDispatch();
// Of the operators the job's rank admits, the one with the highest live match score of at
// least 50 (equal scores: the greatest name), or "unassigned".
std::string pickBestOperatorNameForJob(const WorldJob& job);
// The same over the agents and the board a command holds (its history read from the board's rows).
class BoardContext;
std::string pickBestOperatorNameForJob(const WorldJob& job, const std::vector<FrobbitOperator>& operators,
                                       const BoardContext& board);

}  // namespace frobbits::workboard
