#pragma once
// Frobbits.Workboard.Profiles: where the workboard and the roster meet: the assigned jobs that
// are ready for dispatch, and the best-matching agent for a job.
#include <string>
#include <vector>

#include "frobbits/types.hpp"

namespace frobbits::workboard {

// The merged jobs, in merged order, whose id has a row "assigned" to a stored agent. A store
// that cannot be read gives none.
std::vector<WorldJob> assignedJobsForDispatch();
// Of the operators the job's rank admits, the one with the highest live match score of at
// least 50 (equal scores: the greatest name), or "unassigned".
std::string pickBestOperatorNameForJob(const WorldJob& job);

}  // namespace frobbits::workboard
