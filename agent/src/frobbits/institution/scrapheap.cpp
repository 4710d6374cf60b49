/*
 * Chooses and carries out one step of scrapheap work per call. scrapheapAutoStep reads the
 * workboard, the activity ledger and the agents, then hands them to advanceScrapheap, which takes
 * the first branch that applies. nextPending, nextFailed and selectParticipant only decide what is
 * worked on and by whom; salvage and the service routes do the work. The activity ledger links the
 * steps: rows recorded by one step decide what a later one skips and which operator it picks.
 */
#include "frobbits/institution/scrapheap.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "corvane/core/utf8.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/evidence/online.hpp"
#include "frobbits/router/services.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::institution {

// The initialisers are positional and must follow the field order of ScrapheapServices. The assess
// and forage routes share one signature, so swapping them would still compile.
ScrapheapServices realScrapheapServices() {
  return ScrapheapServices{
      &scrapheap::readScrapActivities,
      &scrapheap::recordScrapActivity,
      &academy::recordAcademyExperience,
      [](const std::string& id) { return router::scrapheapAssess({id}); },
      [](const std::string& op, const std::string& challenge, const std::string& fragments) {
        return router::scrapheapAssemble({op, challenge, fragments});
      },
      [](const std::string& op) { return router::scrapheapForage({op}); }};
}

// Folds a failed call and a rejected artifact into one error result, so salvage needs a single
// test before it hashes or lands anything.
corvane::Result<ScrapReply> checkScrapReply(const corvane::Result<frobbit::PallexSubmitResult>& reply) {
  if (!reply) return corvane::fail(reply.error());
  const auto live = evidence::rejectOfflineArtifact(*reply);
  if (!live) return corvane::fail(live.error());
  ScrapReply checked{*live, ""};
  for (const auto& line : reply->submitGearbox) checked.gear += line + "\n";
  return checked;
}

const std::vector<std::string>& scrapChallengeIds() {
  static const std::vector<std::string> ids = {"scrapheap-fluid-timestep-001", "scrapheap-trader-net-profit-001",
                                               "scrapheap-novel-abstraction-001"};
  return ids;
}

std::string challengeFragments(std::string_view challengeId) {
  if (challengeId == "scrapheap-fluid-timestep-001") return "fragment-rk4-001,fragment-fluid-cfl-001";
  if (challengeId == "scrapheap-trader-net-profit-001") return "fragment-risk-001,fragment-ring-buffer-001";
  // Serves every id not named above, including the third catalogue id and an unknown one, so a new
  // challenge needs its own case unless this pair suits it.
  return "fragment-higher-order-handle-seed-001,fragment-ring-buffer-001";
}

std::string latestStatus(std::string_view activityId, const std::vector<ScrapActivity>& activities) {
  return scrapheap::latestActivityStatus(activityId, activities);
}

std::optional<ScrapActivity> nextPending(const std::vector<ScrapActivity>& activities) {
  std::unordered_map<std::string_view, std::string_view> last;  // one pass: the last status per id
  // Later rows overwrite earlier ones, so ledger order decides the current status. With rows A
  // assembled, B assembled, A assessed, the second loop skips A and returns B's row.
  for (const auto& a : activities) last[a.activityId] = a.activityStatus;
  for (const auto& a : activities)
    if (a.activityStatus == "assembled" && last[a.activityId] == "assembled") return a;
  return std::nullopt;
}

std::optional<WorkboardRow> nextFailed(const std::vector<WorkboardRow>& rows,
                                       const std::vector<ScrapActivity>& activities) {
  std::unordered_set<std::string_view> markers;
  for (const auto& a : activities) markers.insert(a.activityChallenge);
  for (const auto& row : rows) {
    if (row.rowStatus != "returned" && row.rowStatus != "blocked") continue;
    if (row.rowResultRef.empty() && row.rowEvidenceRef.empty()) continue;
    // salvage records this same prefixed text as the activity's challenge, so a job with such a
    // row is not picked again. The prefix must stay identical in both places, or a salvaged job
    // would keep coming back.
    if (markers.contains("workboard:" + row.rowJobId)) continue;
    return row;
  }
  return std::nullopt;
}

// The list must not be empty, since its front is taken without a test; advanceScrapheap returns
// before calling this when it is.
FrobbitOperator selectParticipant(const std::vector<ScrapActivity>& activities,
                                  const std::vector<FrobbitOperator>& vadire) {
  std::unordered_map<std::string_view, std::int64_t> count;
  for (const auto& a : activities) ++count[a.activityOperator];
  auto ordered = vadire;
  std::stable_sort(ordered.begin(), ordered.end(), [&](const FrobbitOperator& a, const FrobbitOperator& b) {
    const auto ca = count[a.operatorName], cb = count[b.operatorName];
    // Fewer activity rows win and reliability only breaks ties; the stable sort leaves full ties
    // in roster order. With A at 2 rows, B and C at 1 each, and C more reliable than B, the choice
    // is C.
    if (ca != cb) return ca < cb;
    return a.operatorReliability > b.operatorReliability;
  });
  return ordered.front();
}

// Evidence must land before the activity row that refers to it. A failed chat or landing returns
// before any row is recorded, so nextFailed can offer the same job again on a later step.
std::string salvage(const WorkboardRow& row, const FrobbitOperator& participant, const ScrapheapServices& services) {
  const std::string prompt =
      "Study this returned or blocked workload as Scrapheap material.\n"
      "Extract reusable diagnostics, repository questions, and a bounded retry hypothesis.\n"
      "Do not claim to edit files or complete the original job.\n"
      "job-id: " + row.rowJobId + "\nstatus: " + row.rowStatus + "\nresult: " + row.rowResultRef +
      "\nevidence: " + row.rowEvidenceRef + "\nnotes: " + row.rowNotes + "\n";
  const std::string charge =
      workboard::agentIntelligenceCharge(participant) +
      "\nSCRAPHEAP CONTEXT: subsidised experimental work; distinguish hypotheses, evidence, and landed artifacts.";
  const auto reply =
      checkScrapReply(frobbit::submitQuarnJobViaPallexEvalBudget(2, "submit-job", "raw/1", "any/1", charge, prompt));
  if (!reply) return "scrapheap-auto: provider failure\nerror: " + reply.error();
  const std::string hash = transcriptHash(reply->artifact);
  // The hash ties the id to the text received: job j7 with hash ab12 gives
  // scrapheap-workboard-j7-ab12, and the evidence name adds -transcript.txt.
  const std::string activityId = "scrapheap-workboard-" + row.rowJobId + "-" + hash;
  const std::string evidenceName = activityId + "-transcript.txt";
  const std::string landed = landEvalRecord(
      EvalRecordKind::EvalAssessment, activityId, hash, reply->artifact, reply->gear,
      {{"operator", participant.operatorName}, {"source-job", row.rowJobId}, {"evidence-kind", "scrapheap-salvage"}},
      std::nullopt);
  if (!landed.starts_with("landed: ok")) return "scrapheap-auto: evidence-not-landed\n" + landed + "\n";
  // The status "salvaged" keeps nextPending from sending this row to assessment, as that looks for
  // "assembled". The row still counts towards the participant's load in selectParticipant.
  const auto recorded = services.recordScrapActivity(activityId, participant.operatorName, "workboard:" + row.rowJobId,
                                                     "salvaged", 0, 0, evidenceName, hash);
  (void)services.recordAcademyExperience(AcademyExperience{activityId, participant.operatorName, activityId,
                                                           "scrapheap-salvage", "failure-analysis", "observed", "", "",
                                                           "", corvane::utf8::take(reply->artifact, 4000),
                                                           evidenceName, 0, ""});
  const std::string stamp = workboard::currentStamp();
  (void)workboard::updateWorkboardJob(row.rowJobId, [&](WorkboardRow current) {
    // Works on the row passed in, not on the copy read at the start of the step, and leaves the
    // job's returned or blocked status alone.
    current.rowUpdated = stamp;
    current.rowNotes += "; scrapheap=" + activityId;
    return current;
  });
  if (!recorded) return "scrapheap-auto: evidence landed but activity failed\nerror: " + recorded.error();
  return "scrapheap-auto: salvaged\njob-id: " + row.rowJobId + "\nactivity-id: " + activityId + "\n" + landed + "\n";
}

std::string continueResearch(const std::vector<ScrapActivity>& activities, const FrobbitOperator& participant,
                             const ScrapheapServices& services) {
  // Any row of this operator counts, whatever its status, so each participant goes through the
  // catalogue separately. With a row for the first challenge only it is given the second; with
  // rows for all of them it forages.
  std::unordered_set<std::string_view> worked;
  for (const auto& a : activities)
    if (a.activityOperator == participant.operatorName) worked.insert(a.activityChallenge);
  for (const auto& challenge : scrapChallengeIds())
    if (!worked.contains(challenge))
      return services.scrapheapAssembleRoute(participant.operatorName, challenge, challengeFragments(challenge));
  return services.scrapheapForageRoute(participant.operatorName);
}

std::string advanceScrapheap(const std::vector<WorkboardRow>& rows, const std::vector<ScrapActivity>& activities,
                             const std::vector<FrobbitOperator>& vadire, const ScrapheapServices& services) {
  // Stands before the pending check as well, so without a Vadire even an assembled activity waits.
  if (vadire.empty()) return "scrapheap-auto: idle; no graduated Vadire is available";
  if (const auto pending = nextPending(activities)) return services.scrapheapAssessRoute(pending->activityId);
  if (const auto failed = nextFailed(rows, activities))
    return salvage(*failed, selectParticipant(activities, vadire), services);
  return continueResearch(activities, selectParticipant(activities, vadire), services);
}

std::string scrapheapAutoStep(const ScrapheapServices& services) {
  const auto rows = workboard::readWorkboardRows();
  const auto activities = services.readScrapActivities();
  const auto agents = workboard::agentsIO();
  const auto unavailable = [](const std::string& m) { return "scrapheap-auto: unavailable\nerror: " + m; };
  // All three reads have run by now; the first failure in this order is reported, and no work
  // starts on partial data.
  if (!rows) return unavailable(rows.error());
  if (!activities) return unavailable(activities.error());
  if (!agents) return unavailable(agents.error());
  std::vector<FrobbitOperator> vadire;
  for (const auto& a : *agents)
    if (a.operatorRank == Rank::Vadire) vadire.push_back(a);
  return advanceScrapheap(*rows, *activities, vadire, services);
}

}  // namespace frobbits::institution
