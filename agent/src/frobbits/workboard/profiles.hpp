#pragma once
// Frobbits.Workboard.Profiles: the link from a job's terminal outcome on the workboard to the
// profile of the agent that held it. A completed outcome raises the agent's reliability and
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
// The operator of the job's first workboard row; empty when there is none.
std::string workboardRowOperator(std::string_view jobId);
// Applies a terminal status to the profile of the job's operator unless the job's row is
// already marked, then marks the row. Reports nothing: each failure ends it quietly.
void maybeApplyProfileForJob(std::string_view jobId, std::string_view status);
// The update above for a known agent and a terminal status; reports nothing.
void applyTerminalProfileUpdate(std::string_view name, std::string_view status);

// The merged jobs whose workboard row is "assigned" to a known agent, in merged-job order.
std::vector<WorldJob> assignedJobsForDispatch();
// The agent whose rank admits the job with the highest live match score of at least 50 (ties:
// the name that sorts last), or "unassigned".
std::string pickBestOperatorNameForJob(const WorldJob& job);

}  // namespace frobbits::workboard
