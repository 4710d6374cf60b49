#include "frobbits/workboard/realize_plan.hpp"

#include "frobbits/catalog.hpp"
#include "frobbits/workboard/dispatch.hpp"
#include "frobbits/workboard/profiles.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workboard/realize.hpp"

namespace frobbits::workboard {

namespace {

// "operator: <name> (<rank word>)".
std::string operatorLine(const std::string& name, Rank rank) { return "operator: " + name + " (" + renderRank(rank) + ")"; }

}  // namespace

std::string realizeAssignedJob(const WorldJob& job) {
  const std::string operatorName = workboardRowOperator(job.jobId);
  const auto profile = agentByNameIO(operatorName);
  return realizationPlan(operatorName, profile ? profile->operatorRank : Rank::PreFrobbit, jobKind(job.jobId), job);
}

std::string realizationPlan(const std::string& operatorName, Rank operatorRank, const std::string& kind,
                            const WorldJob& job) {
  if (kind == "pacing-seed")
    return "provider: pallex seed route\n" + operatorLine(operatorName, operatorRank) +
           "\nnote: run frobbits seed-run-level-2 for job " + job.jobId + "\n";
  // A compiler job that names no drill is an ordinary batch job.
  if (kind == "pacing-compiler" && !canonicalDrillForWorkboardJob(job.jobId))
    return "provider: quarn:batch-components/1\n" + operatorLine(operatorName, operatorRank) +
           "\nnote: no drill mapping; fell back to quarn dispatch\n" + dispatchAssignedJobs({job}) + "\n";
  // The assessment, bounty and compile-drill realizers run the drill, bounty and academy
  // routines, which are not part of this build yet.
  if (kind == "pacing-assessment" || kind == "pacing-coding" || kind == "pacing-compiler")
    return "realization of " + kind + " jobs is not available yet";
  return dispatchAssignedJobs({job});
}

}  // namespace frobbits::workboard
