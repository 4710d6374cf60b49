#include "frobbits/workboard/realize_plan.hpp"

#include "frobbits/catalog.hpp"

namespace frobbits::workboard {

std::string realizeAssignedJob(const WorldJob& job) {
  // The realizers of the job kinds (drills, bounties, assessments, seeds and batch dispatch)
  // are not part of this build yet.
  return "realization of " + jobKind(job.jobId) + " jobs is not available yet";
}

}  // namespace frobbits::workboard
