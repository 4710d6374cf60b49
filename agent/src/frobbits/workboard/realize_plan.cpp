/*
 * Chooses the routine that does an assigned job's work and renders what happened as a block of
 * text lines. realizeAssignedJob gathers the operator, rank and kind from stored data, then
 * realizationPlan branches on the kind without reading anything more. The routines that do work or
 * read stores for a branch are reached through a RealizationRoutines table, so a different table
 * replaces those effects. The rank only appears in the operator line; admission to drill work is
 * decided by the compiler gate, which gets the operator's name.
 */
#include "frobbits/workboard/realize_plan.hpp"

#include "frobbits/academy/gate.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/challenges/implement.hpp"
#include "frobbits/drills/assess.hpp"
#include "frobbits/drills/fix.hpp"
#include "frobbits/drills/run.hpp"
#include "frobbits/workboard/dispatch.hpp"
#include "frobbits/workboard/profiles.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workboard/realize.hpp"
#include "frobbits/workflow/workboard.hpp"

namespace frobbits::workboard {

namespace {

// "operator: <name> (<rank word>)".
std::string operatorLine(const std::string& name, Rank rank) { return "operator: " + name + " (" + renderRank(rank) + ")"; }

// The lines of a realization report, each followed by a line feed; a routine's report comes
// last, so one that ends with its own line feed leaves an empty last line.
std::string lines(std::initializer_list<std::string> items) {
  std::string text;
  for (const auto& item : items) text += item + "\n";
  return text;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference can
// serve as a default argument. Its entries are matched to the struct's fields by position alone.
// The three drill routines share one signature, so swapping two of them would still compile and
// run the wrong drill action.
const RealizationRoutines& realRoutines() {
  static const RealizationRoutines routines{
      drills::assessDrill,
      drills::drillRunOnly,
      drills::drillFixRun,
      challenges::challengeAccelerateImplement,
      academy::compilerClosedLoopGate,
      readCompileTarget,
      workflow::workflowForWorkboardJob,
      dispatchAssignedJobs,
  };
  return routines;
}

std::string realizeAssignedJob(const WorldJob& job) {
  const std::string operatorName = workboardRowOperator(job.jobId);
  const auto profile = agentByNameIO(operatorName);
  // An operator name without a profile is still realized and is shown with the rank PreFrobbit.
  return realizationPlan(operatorName, profile ? profile->operatorRank : Rank::PreFrobbit, jobKind(job.jobId), job);
}

// The kind is a parameter of its own and is not checked against the job id, so a caller can send a
// job down any branch. Kinds are compared whole; a prefix or another spelling falls through to the
// dispatch.
std::string realizationPlan(const std::string& operatorName, Rank operatorRank, const std::string& kind,
                            const WorldJob& job, const RealizationRoutines& routines) {
  if (kind == "pacing-assessment") return realizeAssessmentJob(operatorName, operatorRank, job, routines);
  if (kind == "pacing-coding") return realizeCodingBountyJob(operatorName, operatorRank, job, routines);
  if (kind == "pacing-compiler") return realizeCompilerDrillJob(operatorName, operatorRank, job, routines);
  if (kind == "pacing-seed")
    return lines({"provider: pallex seed route", operatorLine(operatorName, operatorRank),
                  "note: run frobbits seed-run-level-2 for job " + job.jobId});
  // The dispatch takes a list, so the job goes as a batch of one, and its report is returned
  // without an operator line.
  return routines.dispatch({job});
}

std::string realizeAssessmentJob(const std::string& operatorName, Rank operatorRank, const WorldJob& job,
                                 const RealizationRoutines& routines) {
  // An id such as "drill-compile-stage-3" gives the first drill of stage 3. An id of another form,
  // or a stage the catalogue lacks, falls back to the fixed drill, so the assessor always gets a
  // subject.
  const std::string subject = canonicalDrillForWorkboardJob(job.jobId).value_or("drill-hs-101");
  const std::string report = routines.assessDrill(subject);
  return lines({"provider: criterion via quarn quality-rubric/1", operatorLine(operatorName, operatorRank),
                "assessor-role: vadire", "subject-drill: " + subject, "workboard-job: " + job.jobId, report});
}

std::string realizeCodingBountyJob(const std::string& operatorName, Rank operatorRank, const WorldJob& job,
                                   const RealizationRoutines& routines) {
  const auto target = routines.compileTarget();
  // The link is read whatever the target read gave.
  const std::string linked = routines.workflowLink(job.jobId);
  // The tests go from the outside in: a failed read, then no target, then a target of another
  // mode. Only after all three may the last branch dereference both layers. A job without a linked
  // workflow passes its own id instead.
  std::string outcome;
  if (!target)
    outcome = "bounty implementation compile target unavailable: " + target.error();
  else if (!target.value() || target.value()->ctMode != CompileMode::ClosedLoop)
    outcome = "bounty implementation needs a closed-loop compile target in manifest.txt";
  else
    outcome = routines.implementBounty(linked.empty() ? job.jobId : linked, operatorName, *target.value());
  // The bounty-id line shows the job id even when a linked workflow's id was what the
  // implementation received.
  return lines({"provider: frobbits/accelerate + frobbit/pallex/veyrin", operatorLine(operatorName, operatorRank),
                "bounty-id: " + job.jobId, "workboard-job: " + job.jobId, outcome});
}

std::string realizeCompilerDrillJob(const std::string& operatorName, Rank operatorRank, const WorldJob& job,
                                    const RealizationRoutines& routines) {
  // Empty both for an id that names no stage and for a stage with no drill in the catalogue. Such
  // a job is dispatched before the gate is reached, so the gate is not asked about it.
  const auto drill = canonicalDrillForWorkboardJob(job.jobId);
  // A compiler job that names no drill is an ordinary batch job.
  if (!drill)
    return lines({"provider: quarn:batch-components/1", operatorLine(operatorName, operatorRank),
                  "note: no drill mapping; fell back to quarn dispatch", routines.dispatch({job})});
  // The gate comes before the compile target, which a refused operator never reads.
  if (auto admitted = routines.compilerGate(operatorName); !admitted)
    return lines({"realization: blocked", operatorLine(operatorName, operatorRank), "workboard-job: " + job.jobId,
                  "qualification: veyrin-closed-loop-foundation required", "reason: " + admitted.error()});
  // A target that cannot be read, or none, only selects the format-only run.
  const auto target = routines.compileTarget();
  // The closed-loop run needs all three: a read that succeeded, a target present, and ClosedLoop
  // as its mode. The order matters, since each test makes the next dereference valid.
  const bool closedLoop = target && target.value() && target.value()->ctMode == CompileMode::ClosedLoop;
  const std::string report = closedLoop ? routines.drillFixRun(*drill) : routines.drillRunOnly(*drill);
  return lines({std::string("provider: ") +
                    (closedLoop ? "frobbit/pallex/veyrin closed compile loop" : "frobbit/pallex format-only drill"),
                operatorLine(operatorName, operatorRank), "drill-id: " + *drill, "workboard-job: " + job.jobId, report});
}

}  // namespace frobbits::workboard
