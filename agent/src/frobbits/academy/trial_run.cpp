/*
 * Runs an agent through a trial suite, keeps the evidence and reports the outcome; a second route
 * reports an agent's standing from the stored rows without running anything. The trial route
 * settles environment, suite, agent and earlier attempts, then hands the loaded values to
 * runEligibleTrial. From there the order is fixed: score the axes, land the evidence, append the
 * ledger row, and promote only if all of that succeeded. The row names its evidence by record id
 * and hash, which ties the ledger to the landed transcript.
 */
#include "frobbits/academy/trial_run.hpp"

#include <optional>

#include "frobbits/academy/closed_loop/ledger.hpp"
#include "frobbits/academy/curriculum.hpp"
#include "frobbits/academy/progression.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::academy {

namespace {

constexpr std::string_view kTrial = "academy-trial: ";

// Formats only, as in "overall-score: 82/100 threshold=75"; whether the threshold is met is
// decided by trialThresholdsMet.
std::string scoreLine(std::string_view name, std::int64_t score, std::int64_t threshold) {
  return std::string(name) + ": " + std::to_string(score) + "/100 threshold=" + std::to_string(threshold) + "\n";
}

}  // namespace

// Success narrows in three steps: `verdict` (scores and live axes), `accepted` (evidence landed
// too) and `passed` (row stored too). If the scores suffice but the landing is not ok, the row
// says "failed" and no promotion follows. If the landing is ok but the row is not stored, the
// report still says failed.
std::string runEligibleTrial(const FrobbitOperator& agent, const TrialSuite& suite,
                             const std::vector<ProgressionAttempt>& attempts, const TrialAxes& axes) {
  const std::string head = "agent: " + agent.operatorName + "\nsuite: " + suite.trialSuiteId + "\n";
  // Refused before any axis runs, so an ineligible agent gets neither evidence nor a ledger row
  // from this call.
  if (const auto eligible = trialEligibility(agent, suite, attempts); !eligible)
    return std::string(kTrial) + "ineligible\n" + head + "reason: " + eligible.error() + "\n";

  const auto results = runTrialAxes(agent, suite, axes);
  const std::int64_t compile = axisScore("compiler", results);
  const std::int64_t landed = axisScore("compiler-landed", results);
  const std::int64_t intelligence = axisScore("intelligence", results);
  const std::int64_t taskflow = axisScore("taskflow", results);
  const std::int64_t overall = trialOverall(suite, compile, landed, intelligence, taskflow);
  // One axis that was not online spoils the whole trial: with three live axes out of four the
  // verdict is false even when every score reaches its threshold. The scores are still recorded
  // and reported.
  bool online = true;
  for (const auto& r : results) online = online && r.trialAxisOnline;
  const bool verdict = online && trialThresholdsMet(suite, compile, landed, intelligence, taskflow, overall);

  // Taken before any promotion, so the evidence names the policy the trial ran under.
  const std::string policy = workboard::agentIntelligenceCharge(agent);
  // This one value goes into the evidence, the ledger row and the report, so the three can be
  // matched. Computing it again after a promotion could give a different hash.
  const std::string policyHash = workboard::agentPolicyHash(agent);
  // The policy text opens the transcript, so equal axis reports under different policies still
  // make different transcripts.
  std::string transcript = "active-agent-policy:\n" + policy + "\n";
  for (const auto& r : results) transcript += r.trialAxisReport + "\n";
  // Taken over the finished transcript; text added after this point would no longer match the hash
  // stored beside it. The `gearbox` text is kept apart and is not hashed.
  const std::string hash = transcriptHash(transcript);
  const std::string gearbox = head + "policy-hash: " + policyHash + "\n";

  // Two transcripts can share a hash: the free id keeps the earlier trial's evidence, and an
  // identical transcript keeps its id. The id names files, so a refused one lands nothing.
  const std::string baseId = "progression-" + agent.operatorName + "-" + suite.trialSuiteId + "-" + hash;
  const auto freeId = freeRecordId(baseId, transcript);
  // The row below needs an evidence name even when no id is granted, so it falls back to the base
  // id.
  const std::string recordId = freeId ? freeId.value() : baseId;
  // The "status" written here follows `verdict`, because whether the landing succeeds is not known
  // yet. The ledger row can therefore say "failed" where the evidence says "passed".
  const std::string landing =
      freeId ? landEvalRecord(EvalRecordKind::EvalAssessment, recordId, hash, transcript, gearbox,
                              {{"operator", agent.operatorName},
                               {"suite", suite.trialSuiteId},
                               {"status", verdict ? "passed" : "failed"},
                               {"compile-score", std::to_string(compile)},
                               {"landed-score", std::to_string(landed)},
                               {"intelligence-score", std::to_string(intelligence)},
                               {"taskflow-score", std::to_string(taskflow)},
                               {"overall-score", std::to_string(overall)},
                               {"policy-hash", policyHash}},
                              std::nullopt)
             : landingRefused(freeId.error());
  // The landing comes back as report text, and success is recognised by this phrase alone.
  // Rewording it where the report is made would turn every trial into a failed one.
  const bool accepted = verdict && landing.find("landed: ok") != std::string::npos;

  // Filled by position: the scores stand next to each other as compile, landed, intelligence,
  // taskflow, overall, and swapping two would still compile. Failed trials are recorded as well.
  const ProgressionAttempt row{agent.operatorName, suite.trialSuiteId, accepted ? "passed" : "failed",
                               compile,            landed,             intelligence,
                               taskflow,           overall,            recordId + "-transcript.txt",
                               hash,               policyHash,         ""};
  const auto stored = recordProgressionAttempt(row);
  const bool passed = accepted && progressionStored(stored);
  // The promotion is applied only on this branch, after evidence and row are both in place, so a
  // rank is not raised without a record to back it.
  const std::string promotion =
      passed ? applyTrialPromotion(agent, suite) : "promotion: none; evidence or ledger not accepted";

  // The headline can say "failed" although all scores meet their thresholds; the online-evidence,
  // progression-ledger and landing lines then show which later condition stopped it.
  return std::string(kTrial) + (passed ? "passed" : "failed") + "\n" + head +
         "online-evidence: " + (online ? "live" : "rejected") + "\n" +
         scoreLine("compile-score", compile, suite.trialCompileThreshold) +
         scoreLine("landed-score", landed, suite.trialLandedThreshold) +
         scoreLine("intelligence-score", intelligence, suite.trialIntelligenceThreshold) +
         scoreLine("taskflow-score", taskflow, suite.trialTaskflowThreshold) +
         scoreLine("overall-score", overall, suite.trialOverallThreshold) + "policy-hash: " + policyHash + "\n" +
         promotion + "\n" +
         (stored ? std::string("progression-ledger: recorded") : "progression-ledger: failed: " + stored.error()) +
         "\n" + landing + "\n";
}

std::string academyTrialRunRoute(const std::string& operatorName, const std::string& suiteId, const TrialAxes& axes) {
  const auto ready = workboard::ensureWorkboardReady();
  if (!ready) return std::string(kTrial) + "environment not ready\nerror: " + ready.error();
  // An unknown suite is answered with the curriculum, so the caller sees the valid choices, and
  // before the agent or the ledger is read.
  const auto suite = lookupTrialSuite(suiteId);
  if (!suite) return std::string(kTrial) + "unknown suite: " + suiteId + "\n" + trialCurriculumText();
  // Both reads run before either is looked at: an unknown agent is answered even when the
  // ledger cannot be read.
  const auto agent = workboard::agentByNameIO(operatorName);
  const auto attempts = readProgressionAttempts();
  if (!agent) return std::string(kTrial) + agent.error();
  if (!attempts) return std::string(kTrial) + "progression ledger unavailable\nerror: " + attempts.error();
  return runEligibleTrial(agent.value(), *suite, attempts.value(), axes);
}

// The scores run compile/landed/intelligence/taskflow/overall, as in "scores=80/75/90/85/82".
// There is no line feed; the caller adds it.
std::string renderProgressionStatusRow(const ProgressionAttempt& a) {
  return "  " + a.progressionSuite + " status=" + a.progressionStatus + " scores=" +
         std::to_string(a.progressionCompileScore) + "/" + std::to_string(a.progressionLandedScore) + "/" +
         std::to_string(a.progressionIntelligenceScore) + "/" + std::to_string(a.progressionTaskflowScore) + "/" +
         std::to_string(a.progressionOverallScore) + " policy=" + a.progressionPolicyHash +
         " at=" + a.progressionStamp;
}

std::string progressionStatusRoute(const std::string& operatorName) {
  // All three reads come first; the first failure in the same order decides the report.
  const auto agent = workboard::agentByNameIO(operatorName);
  const auto trials = readProgressionAttempts();
  const auto loops = readClosedLoopAttempts();
  if (!agent) return "progression-status: " + agent.error();
  if (!trials) return "progression-status: unavailable\nerror: " + trials.error();
  if (!loops) return "progression-status: closed-loop ledger unavailable\nerror: " + loops.error();
  const FrobbitOperator& who = agent.value();
  // The hash shown here is that of the present policy. Comparing it with the "policy=" of a trial
  // row tells whether that attempt ran under the policy the agent has now.
  std::string out = "progression-status:\nagent: " + operatorName + "\nstatus: " +
                    corvane::textform::show(who.operatorRank) + "\ncompleted-real-work: " +
                    std::to_string(who.operatorCompleted) + "\nreliability: " +
                    std::to_string(who.operatorReliability) + "\npolicy-hash: " + workboard::agentPolicyHash(who) +
                    "\n";
  // Closed-loop rows come before trial rows, each group in the order it was read. Names must match
  // exactly, and an agent without rows gets the heading block alone.
  for (const auto& row : loops.value())
    if (row.closedLoopOperator == operatorName) out += renderClosedLoopDisplay(row) + "\n";
  for (const auto& row : trials.value())
    if (row.progressionOperator == operatorName) out += renderProgressionStatusRow(row) + "\n";
  return out;
}

}  // namespace frobbits::academy
