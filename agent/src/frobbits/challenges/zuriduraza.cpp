/*
 * Plans a bounty by having Pallex judge a linear plan, then stores the verdict as an eval record
 * and a ledger attempt. challengeAccelerateRun makes the ordered checks and hands over to
 * runBounty, which sizes the steps, asks Pallex or refuses on budget, and writes the results.
 * Blocked plans are recorded as well, but only an accepted one goes on to a workflow and
 * accelerator state. The transcript's hash ties the record, the evidence reference, the ledger row
 * and the workflow together.
 */
#include "frobbits/challenges/zuriduraza.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "accelerator/pallex_plan.hpp"
#include "corvane/core/files.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/bounties/ledger.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/catalog/render.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/powerup_inventory.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/zuriduraza/plan.hpp"
#include "frobbits/zuriduraza/runtime.hpp"

namespace frobbits::challenges {

// An operator with the tool passes even while the inventory is unreadable. Without the tool, an
// unreadable inventory is an error and not a "no", so the caller can tell a missing powerup from
// an unknown one.
corvane::Result<bool> holdsAccelerateAccess(const FrobbitOperator& profile) {
  const auto& tools = profile.operatorTools;
  if (std::find(tools.begin(), tools.end(), "accelerate") != tools.end()) return true;
  const auto owned = ownedPowerups(profile.operatorName);
  if (!owned) return corvane::fail(owned.error());
  const auto& ids = owned.value();
  return std::find(ids.begin(), ids.end(), "accelerate-planner") != ids.end();
}

// Folds the three answers (holds, does not hold, cannot tell) into success or one of two messages,
// the second naming the purchase that would grant access.
corvane::Result<void> checkAccelerateAccess(const FrobbitOperator& profile) {
  const auto holds = holdsAccelerateAccess(profile);
  if (!holds) return corvane::fail("inventory unavailable: " + holds.error());
  if (holds.value()) return corvane::success();
  return corvane::fail("need accelerate tool or buy-powerup " + profile.operatorName + " accelerate-planner");
}

std::vector<std::string> bountySteps(const VadireBounty& bounty) { return bountyWorkflowSteps(bounty); }

// pop_back relies on tailsOf ending with the empty suffix even for the empty text, where it is the
// sole entry. "abc" leaves "abc", "bc" and "c".
std::vector<std::string> tails(std::string_view text) {
  auto all = tailsOf(text);
  all.pop_back();  // the empty suffix
  return all;
}

bool isPrefixOf(std::string_view prefix, std::string_view text) { return prefixOf(prefix, text); }

// A plain substring search would find the empty needle in the empty text, so that case is decided
// before searching.
bool accelerateContains(std::string_view needle, std::string_view text) {
  // Same answer as walking the suffixes, without building them.
  return !text.empty() && contains(needle, text);
}

namespace {

// Throwing is how a failure leaves the constructor's initialiser list, so an AccelerateTempFile
// object never exists without its content written.
corvane::files::TempFile writtenPlanFile(std::string_view content, std::string_view prefix) {
  auto file = corvane::files::TempFile::create({}, prefix);
  if (!file) throw std::runtime_error(file.error());
  corvane::files::TempFile guard = std::move(file.value());
  // A failed write takes the file with it when the guard goes.
  if (auto written = guard.write(content); !written) throw std::runtime_error(written.error());
  return guard;
}

}  // namespace

AccelerateTempFile::AccelerateTempFile(std::string_view content, std::string_view prefix)
    : file_(writtenPlanFile(content, prefix)) {}

// The path is copied before the removal so that the message can still name it. A destructor has no
// result to return, and throwing from it could end the program, so a failure is only printed.
AccelerateTempFile::~AccelerateTempFile() {
  const std::string path = file_.path().string();
  if (!file_.remove()) std::fprintf(stderr, "frobbits: temporary plan file left behind: %s\n", path.c_str());
}

namespace {

constexpr std::string_view kRunWord = "challenge-accelerate-run: ";

// The result of planning, whichever branch decided it. The status is "planned" or "blocked", and
// the transcript is what gets hashed, stored as evidence and shown in the report.
struct PlanningOutcome {
  std::string status;
  std::int64_t turns = 0;
  std::string transcript;
};

// Steps 3 and 4 of a run: the two budget refusals, or the Pallex verdict on the rendered plan.
// The exit status decides first: a failed run is blocked whatever its failure text holds.
PlanningOutcome askPallex(const std::string& program, const VadireBounty& bounty, const FrobbitOperator& profile,
                          const std::vector<std::string>& steps, const std::vector<std::string>& hints,
                          const std::string& policy) {
  const auto n = static_cast<std::int64_t>(steps.size());
  accelerator::LinearPlanSpec plan;
  plan.planName = bounty.bountyId;
  plan.planWemble = "nvidia";
  plan.planQuessel = "frobbits";
  plan.planDocVersion = 1;
  plan.planGlobalObjective = bounty.bountyPrompt;
  plan.planOperator = profile.operatorName;
  plan.planAgents = zuriduraza::firmTrackAgents(profile.operatorName);
  plan.planRules = {"respect mirelant turn budget", bounty.bountyAcceptance, policy};
  plan.planSteps = steps;
  plan.planOwnedPaths = {"src/"};
  plan.planPowerupHints = hints;
  // The file exists only while this lambda runs, so the path must not be kept beyond it. The reply
  // is returned by value and outlives the file.
  const auto reply = withAccelerateTempFile(accelerator::renderLinearPlan(plan), [&](const std::string& path) {
    return frobbit::runPallex(program, {"accelerate-file", path});
  });
  // A successful exit is not enough by itself: the marker must also appear somewhere in the reply.
  const bool accepted = reply.succeeded() && accelerateContains("accelerate-file: ok", reply.text);
  // Two worker turns are metered per step whether or not Pallex accepts: 3 steps give 6, the same
  // figure the caller compared with the budget.
  PlanningOutcome outcome{accepted ? "planned" : "blocked", 2 * n, ""};
  // The whole reply is kept in the transcript, so the reason for a refused plan reaches both the
  // evidence and the report.
  outcome.transcript = "plan-version: 1\nstable-stages: " + std::to_string(n) +
                       "\nmetered-worker-turns: " + std::to_string(2 * n) +
                       "\nprovider-cost: free; controlled by Quarn allocation\naccelerate:\n" + reply.text + "\n";
  return outcome;
}

}  // namespace

std::string runBounty(const VadireBounty& bounty, const FrobbitOperator& profile) {
  // An unreadable inventory merely leaves the hints empty here; unlike in the access check, it
  // does not stop the run.
  const auto owned = ownedPowerups(profile.operatorName);
  const std::vector<std::string> hints = owned ? owned.value() : std::vector<std::string>{};
  std::vector<std::string> steps;
  // A limit of zero or less leaves no steps. The test also keeps a negative limit away from the
  // cast to size_t below, where it would become a huge size.
  if (bounty.bountyMaxMirelantTurns > 0) {
    steps = bountyWorkflowSteps(bounty);
    if (static_cast<std::int64_t>(steps.size()) > bounty.bountyMaxMirelantTurns)
      steps.resize(static_cast<std::size_t>(bounty.bountyMaxMirelantTurns));
  }
  const auto n = static_cast<std::int64_t>(steps.size());
  const std::string policy = workboard::agentIntelligenceCharge(profile);

  PlanningOutcome outcome;
  // Both refusals are decided before Pallex is looked up, and their text becomes the transcript
  // with zero turns. The budget comparison is strict: 3 steps need 6 turns, so a budget of 6 goes
  // ahead and 5 is refused.
  if (steps.empty()) {
    outcome = {"blocked", 0, "planning has no stages"};
  } else if (2 * n > bounty.bountyMaxMirelantTurns) {
    outcome = {"blocked", 0, "budget: accepted dependency graph exceeds worker-turn budget"};
  } else {
    const auto program = frobbit::resolvePallexProgram();
    // This return comes before any record or ledger row is written, unlike the two refusals above.
    if (!program) return std::string(kRunWord) + "pallex unavailable\nerror: " + program.error();
    outcome = askPallex(program.value(), bounty, profile, steps, hints, policy);
  }

  // The record id is derived from the bounty and the transcript, so an identical transcript for
  // the same bounty gives the same id and evidence name, and a changed reply gives new ones.
  const std::string hash = transcriptHash(outcome.transcript);
  const std::string recordId = "challenge-accelerate-" + bounty.bountyId + "-" + hash;
  const std::string evidenceRef = recordId + "-transcript.txt";
  const std::string turns = std::to_string(outcome.turns);
  const std::string budget = std::to_string(bounty.bountyMaxMirelantTurns);
  const EvalFields fields = {{"provider", "frobbits/accelerate/pallex"},
                             {"operator", profile.operatorName},
                             {"bounty-id", bounty.bountyId},
                             {"terminal-status", outcome.status},
                             {"metered-worker-turns", turns},
                             {"worker-turn-budget", budget},
                             {"wallet-spend", "0"},
                             {"evidence-kind", "vadire-accelerate-plan"}};
  const std::string landed = landEvalRecord(EvalRecordKind::EvalDrill, recordId, hash, outcome.transcript,
                                            "bounty-id: " + bounty.bountyId, fields, std::nullopt);

  bounties::BountyAttempt attempt;
  attempt.attemptBountyId = bounty.bountyId;
  attempt.attemptOperator = profile.operatorName;
  attempt.attemptStatus = outcome.status;
  attempt.attemptTurns = outcome.turns;
  attempt.attemptPlacement = "none";
  attempt.attemptEvidenceRef = evidenceRef;
  attempt.attemptTranscriptHash = hash;
  // The result is kept for the last report line; a failed append does not stop the workflow from
  // being created.
  const auto appended = bounties::appendBountyAttempt(attempt);

  std::string workflowId = "none";
  std::string state = "planning did not reach accepted state";
  // The two creations are independent. If the workflow cannot be made, its id stays "none" and the
  // accelerator state is still attempted; the state line then shows either the placed state or its
  // error.
  if (outcome.status == "planned") {
    if (const auto made = workflow::createBountyWorkflow(bounty, profile.operatorName, evidenceRef, hash))
      workflowId = made.value().workflowId;
    const auto placed = zuriduraza::ensureBountyAccelerator(bounty, profile.operatorName, policy, hints, steps);
    state = placed ? placed.value() : placed.error();
  }

  std::string report;
  report += std::string(kRunWord) + outcome.status + "\n";
  report += "bounty: " + bounty.bountyId + "\n";
  report += "operator: " + profile.operatorName + "\n";
  report += "reward: none (planning alone is not a completed coding challenge)\n";
  report += "metered-worker-turns: " + turns + "/" + budget + "\n";
  report += "wallet-spend: 0\n";
  report += "workflow-id: " + workflowId + "\n";
  report += "accelerator-state: " + state + "\n";
  report += outcome.transcript + "\n";
  report += landed + "\n";
  report += appended ? std::string("bounty-ledger: recorded\n") : "bounty-ledger: failed (" + appended.error() + ")\n";
  return report;
}

std::string challengeAccelerateRun(const std::string& bountyId, const std::string& operatorName) {
  const std::string word(kRunWord);
  if (const auto ready = workboard::ensureWorkboardReady(); !ready)
    return word + "environment not ready\nerror: " + ready.error();
  // Bound to a name so that both iterators belong to one vector and `bounty` stays valid until
  // runBounty has used it.
  const auto& catalogue = vadireBounties();
  const auto bounty = std::find_if(catalogue.begin(), catalogue.end(),
                                   [&](const VadireBounty& b) { return b.bountyId == bountyId; });
  if (bounty == catalogue.end()) return word + "unknown bounty: " + bountyId + "\n" + catalog::vadireBountiesText();
  (void)workboard::seedOperatorProfilesFromCatalog();
  // The result of the seeding just before is dropped, so this read alone decides whether the run
  // can go on.
  const auto profiles = workboard::readOperatorProfiles();
  if (!profiles) return word + "profiles unavailable\nerror: " + profiles.error();
  // `agent` will point into this vector, so `profiles` has to live until the end of the run.
  const auto& agents = profiles.value();
  const auto agent = std::find_if(agents.begin(), agents.end(),
                                  [&](const FrobbitOperator& p) { return p.operatorName == operatorName; });
  if (agent == agents.end()) return word + "unknown operator: " + operatorName;
  // The rank is tested for equality, not as a minimum.
  if (agent->operatorRank != Rank::Vadire) return word + "operator must be vadire rank: " + operatorName;
  if (const auto access = checkAccelerateAccess(*agent); !access)
    return word + "operator lacks accelerate access: " + operatorName + "\n" + access.error() + "\n";
  const auto firm = firmForOperator(operatorName);
  if (!firm) return word + "operator is not attached to a firm: " + operatorName;
  const auto active = workflow::activeWorkflowForFirmSource("bounty", bountyId, firm->firmId);
  // A failed lookup stops the run; taking it for "no workflow" could plan the same bounty twice.
  if (!active) return word + "workflow ledger unavailable\nerror: " + active.error();
  // The lookup goes by firm, so any operator of the firm who passes the checks gets the existing
  // workflow's id and status instead of a second plan.
  if (active.value())
    return word + "reusable\nworkflow-id: " + active.value()->workflowId + "\nplanning: not regenerated\n" +
           zuriduraza::statusForBounty(bountyId) + "\n";
  return runBounty(*bounty, *agent);
}

}  // namespace frobbits::challenges
