/*
 * Configures and runs the closed compile loop for an operator, and lands a finished report on the
 * workboard. The entry points turn a compile target into a FrobbitConfig; except in a study run,
 * the operator's powerups can add an attempt and a deeper budget, and payment is a hook that
 * debits the wallet before an attempt. Landing goes the other way: it derives a status from the
 * report, stores the transcript as evidence, updates the job row and then applies the outcome to
 * the profile.
 */
#include "frobbits/compile_job.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/implementation_loop.hpp"
#include "frobbit/landing.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbit/verify.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/economy.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/powerup_inventory.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits {

namespace {

// A throttled or overloaded model provider: matched after lower-casing.
constexpr std::string_view kPendingWords[] = {"rate limit", "too many requests", "status 429", "capacity unavailable",
                                              "temporarily unavailable"};
// A run that cannot go on as it stands: matched case and all.
constexpr std::string_view kBlockedWords[] = {"NEEDS-CONTEXT", "CANNOT-FIX", "no .hs compiler location",
                                              "shielding rejected", "compiler-silencing pragma rejected",
                                              "codebase drift"};

constexpr std::string_view kLandingNotes = "Frobbit closed compile loop";

}  // namespace

bool compileSucceeded(const frobbit::FrobbitReport& report) { return report.grSucceeded; }

std::int64_t compileRepairCount(const frobbit::FrobbitReport& report) { return report.grRepairCount; }

std::string compileTranscript(const frobbit::FrobbitReport& report) { return frobbit::renderReport(report); }

bool isGearboxLine(std::string_view line) { return frobbit::liveRuntimeTelemetryLine(line); }

// Telemetry lines keep their order and each ends in a line feed; a transcript without them gives
// the empty text. Landing passes the result to the eval record next to the full transcript.
std::string compileGearboxText(std::string_view transcript) {
  std::string gearbox;
  for (const auto line : corvane::lineFeedLines(transcript)) {
    if (!isGearboxLine(line)) continue;
    gearbox += line;
    gearbox += '\n';
  }
  return gearbox;
}

// The order of the tests decides mixed cases. Success comes first, so a completed run whose
// transcript mentions "rate limit" stays "completed". Pending comes before blocked, so a
// transcript with both "Status 429" and "CANNOT-FIX" is "pending". A failure matching neither list
// is "returned".
std::string compileOutcomeStatus(const frobbit::FrobbitReport& report, std::string_view transcript) {
  if (report.grSucceeded) return "completed";
  const std::string lowered = corvane::unicode::toLower(transcript);
  for (const auto word : kPendingWords)
    if (lowered.find(word) != std::string::npos) return "pending";
  for (const auto word : kBlockedWords)
    if (transcript.find(word) != std::string_view::npos) return "blocked";
  return "returned";
}

std::string landCompileResult(const std::string& operatorName, const std::string& jobId, const std::string& label,
                              const frobbit::FrobbitReport& report) {
  const std::string transcript = compileTranscript(report);
  const std::string status = compileOutcomeStatus(report, transcript);
  const std::string hash = transcriptHash(transcript);
  // The id depends on the label and the transcript alone, so landing the same report again under
  // the same label gives the same id and evidence name.
  const std::string recordId = label + "-" + hash;
  const std::string evidenceRef = recordId + "-transcript.txt";
  const EvalFields fields = {{"provider", "frobbit/pallex/veyrin"},
                             {"workboard-job", jobId},
                             {"operator", operatorName},
                             {"terminal-status", status},
                             {"evidence-kind", "closed-compile-loop"}};
  // The row is closed below with the compile outcome, so the record names no job to close.
  const std::string landed =
      landEvalRecord(EvalRecordKind::EvalDrill, recordId, hash, transcript, compileGearboxText(transcript), fields,
                     std::nullopt);
  const std::string stamp = workboard::currentStamp();
  (void)workboard::updateWorkboardJob(jobId, [&](WorkboardRow row) {
    // The callback edits its own copy of the row and returns it, so fields not assigned here keep
    // their values. rowUpdated receives the record id; the time stamp goes to the event instead.
    row.rowStatus = status;
    row.rowUpdated = recordId;
    row.rowResultRef = transcript;
    row.rowEvidenceRef = evidenceRef;
    row.rowNotes = std::string(kLandingNotes);
    return row;
  });
  (void)workboard::appendWorkboardEvent(stamp, jobId, status, operatorName, evidenceRef, kLandingNotes);
  // The notes were just replaced, so an earlier landing's marker is gone and this terminal
  // outcome reaches the profile again.
  workboard::maybeApplyProfileForJob(jobId, status);
  // The row and event results were dropped above, so this text shows the record's landing but does
  // not say whether those two writes succeeded.
  return label + ": " + status + "\n" + "job-id: " + jobId + "\n" + transcript + "\n" + landed + "\n";
}

// --- the closed-loop configuration ---

namespace {

// Powerup ids as they must appear in the inventory: `owns` compares whole strings, so a different
// spelling counts as not owned.
constexpr std::string_view kExtraAttempt = "extra-compile-attempt";
constexpr std::string_view kDeepRingBoost = "deep-ring-boost";
constexpr std::string_view kHeaderPatchFirst = "header-patch-first";
constexpr std::string_view kHeaderLocationScout = "header-location-scout";

bool owns(const std::vector<std::string>& powerups, std::string_view id) {
  return std::find(powerups.begin(), powerups.end(), id) != powerups.end();
}

// A count of attempts and some more. A target may allow the largest count there is, and that
// count then stands for itself rather than wrapping.
std::int64_t attemptsPlus(std::int64_t attempts, std::int64_t more) {
  // The builtin, a GCC and Clang extension, returns true on overflow, so a wrapped sum is never
  // handed back. 3 and 1 give 4; the largest value and 1 give the largest value.
  std::int64_t sum = 0;
  return __builtin_add_overflow(attempts, more, &sum) ? std::numeric_limits<std::int64_t>::max() : sum;
}

// The closed loop uses this number twice, as the deep budget and as the iteration limit, and the
// wallet label quotes it.
std::int64_t deepBudgetFor(const std::vector<std::string>& powerups) { return owns(powerups, kDeepRingBoost) ? 3 : 2; }

// What every run takes from the target as it stands: the Veyrin options and the landing.
frobbit::FrobbitConfig targetConfig(const std::string& operatorName, const CompileTarget& target) {
  // Whatever is not set here stays as default-constructed, the payment hook included, so a caller
  // that wants its attempts paid for has to install the hook itself.
  frobbit::FrobbitConfig config;
  config.gcVeyrinConfig = target.ctVeyrinConfig;
  config.gcVeyrinAuthority = target.ctVeyrinAuthority;
  config.gcVeyrinTarget = target.ctVeyrinTarget;
  config.gcRepository = target.ctRepository;
  config.gcBrannockAgent = operatorName;
  config.gcMaxAttempts = target.ctMaxAttempts;
  config.gcLandingMode = frobbit::parseLandingMode(target.ctLanding);
  return config;
}

}  // namespace

// The order is a priority: an operator owning both header powerups gets PatchFirst, and one owning
// neither gets Triage.
frobbit::HeaderVariant selectHeaderVariant(const std::vector<std::string>& powerups) {
  if (owns(powerups, kHeaderPatchFirst)) return frobbit::HeaderVariant::PatchFirst;
  if (owns(powerups, kHeaderLocationScout)) return frobbit::HeaderVariant::RiruvaveVizoz;
  return frobbit::HeaderVariant::Triage;
}

// An empty second part adds no separator, so "a" with "" stays "a", while "a" with "b" becomes two
// lines. An empty first part still leaves its line feed in front.
std::string joinContext(std::string_view first, std::string_view second) {
  if (second.empty()) return std::string(first);
  return std::string(first) + "\n" + std::string(second);
}

// A profile that cannot be read does not stop the run: a marker block with the error stands where
// the policy would be. That block ends in a line feed, so a task context after it is set off by an
// empty line.
std::string effectiveAgentTaskContext(const std::string& operatorName, std::string_view taskContext) {
  const auto profile = workboard::agentByNameIO(operatorName);
  if (profile) return joinContext(workboard::agentIntelligenceCharge(profile.value()), taskContext);
  return joinContext("FROBBITS_AGENT_POLICY_UNAVAILABLE\nagent: " + operatorName + "\nerror: " + profile.error() + "\n",
                     taskContext);
}

// Works as the gate in front of a paid attempt: a refused debit comes back as a failure with the
// wallet's message, and nothing is logged. Attempt 2 with budget 3 is labelled "compile-attempt:2;
// deep-worker-budget=3".
corvane::Result<void> debitCompileAttempt(const std::string& operatorName, std::int64_t deepBudget,
                                          std::int64_t attempt) {
  const std::string label =
      "compile-attempt:" + std::to_string(attempt) + "; deep-worker-budget=" + std::to_string(deepBudget);
  // The wallet takes a signed change, hence the negated price, while the spend log gets the
  // positive price and the balance after payment. A failed log write is ignored and the payment
  // stands.
  const std::int64_t price = spendPrice(SpendKind::SpendCompileAttempt);
  auto paid = adjustWallet(operatorName, -price, label);
  if (!paid) return corvane::fail(paid.error());
  (void)appendSpendLog(operatorName, label, price, paid->operatorWallet);
  return corvane::success();
}

frobbit::FrobbitConfig closedLoopConfig(const std::string& operatorName, const CompileTarget& target,
                                        const std::string& taskContext, const std::vector<std::string>& powerups,
                                        frobbit::HeaderVariant variant) {
  const std::int64_t budget = deepBudgetFor(powerups);
  frobbit::FrobbitConfig config = targetConfig(operatorName, target);
  // A target allowing 3 attempts allows 4 with this powerup, and the added attempt passes through
  // the same payment hook.
  if (owns(powerups, kExtraAttempt)) config.gcMaxAttempts = attemptsPlus(config.gcMaxAttempts, 1);
  // The name and the budget are captured by value because the hook is called from inside the loop,
  // after this function has returned.
  config.gcBeforeAttempt = [operatorName, budget](std::int64_t attempt) {
    return debitCompileAttempt(operatorName, budget, attempt);
  };
  config.gcHeaderVariant = variant;
  config.gcTaskContext = taskContext;
  config.gcDeepBudget = budget;
  // A fixed depth for compile runs; the implementation run replaces it, together with
  // gcIterationMax, by the target's own values.
  config.gcRingDepth = 2;
  config.gcIterationMax = budget;
  return config;
}

// Reads nothing itself: the caller must pass a context that already has the policy in front and
// the powerups it wants applied.
frobbit::FrobbitReport runClosedCompileLoopConfigured(const std::string& operatorName, const CompileTarget& target,
                                                      const std::string& taskContext,
                                                      const std::vector<std::string>& powerups,
                                                      frobbit::HeaderVariant variant) {
  return frobbit::runFrobbitLoop(closedLoopConfig(operatorName, target, taskContext, powerups, variant));
}

// --- the entry points ---

namespace {

// What every closed entry point reads before it configures a run, in this order: the
// operator's powerups (an unreadable inventory counts as none), then the agent's profile for
// the policy in front of the task context.
struct OperatorInputs {
  std::vector<std::string> powerups;
  std::string taskContext;
};

OperatorInputs readOperatorInputs(const std::string& operatorName, std::string_view taskContext) {
  OperatorInputs in;
  if (auto owned = ownedPowerups(operatorName)) in.powerups = std::move(owned).value();
  in.taskContext = effectiveAgentTaskContext(operatorName, taskContext);
  return in;
}

}  // namespace

// With an empty task the context is the policy alone, or the marker block if the profile cannot be
// read, with no separator added.
frobbit::FrobbitReport runClosedCompileLoop(const std::string& operatorName, const CompileTarget& target) {
  return runClosedCompileLoopWithContext(operatorName, target, "");
}

frobbit::FrobbitReport runClosedCompileLoopWithContext(const std::string& operatorName, const CompileTarget& target,
                                                       std::string_view taskContext) {
  const auto in = readOperatorInputs(operatorName, taskContext);
  return runClosedCompileLoopConfigured(operatorName, target, in.taskContext, in.powerups,
                                        selectHeaderVariant(in.powerups));
}

// The caller's variant overrides the two header powerups; the extra attempt and the deep budget
// still follow from the inventory.
frobbit::FrobbitReport runClosedCompileLoopWithHeader(const std::string& operatorName, const CompileTarget& target,
                                                      std::string_view taskContext, frobbit::HeaderVariant variant) {
  const auto in = readOperatorInputs(operatorName, taskContext);
  return runClosedCompileLoopConfigured(operatorName, target, in.taskContext, in.powerups, variant);
}

frobbit::FrobbitReport runClosedImplementationLoopWithContext(const std::string& operatorName,
                                                              const CompileTarget& target,
                                                              std::string_view taskContext) {
  const auto in = readOperatorInputs(operatorName, taskContext);
  // Starting from the closed-loop configuration brings along the payment hook, the extra attempt
  // and the header choice, so an implementation run is charged and boosted like a compile run.
  auto config = closedLoopConfig(operatorName, target, in.taskContext, in.powerups, selectHeaderVariant(in.powerups));
  // The deep budget stays as configured; only the two implementation values change.
  config.gcRingDepth = target.ctImplementationRingDepth;
  config.gcIterationMax = target.ctImplementationIterationMax;
  return frobbit::runFrobbitImplementation(config);
}

std::pair<bool, std::string> runClosedWorkflowVerification(const std::string& operatorName,
                                                           const CompileTarget& target) {
  const auto in = readOperatorInputs(operatorName, "full workflow verification");
  // The attempt after the last one the compile loop may use for this operator and target.
  const std::int64_t attempt = attemptsPlus(target.ctMaxAttempts, owns(in.powerups, kExtraAttempt) ? 2 : 1);
  // Paid here, before verification starts; a refused debit returns false with the wallet's message
  // and runs nothing. For a target allowing 3 attempts this is number 4, or number 5 when the
  // extra attempt moves the loop's own limit to 4.
  if (auto paid = debitCompileAttempt(operatorName, deepBudgetFor(in.powerups), attempt); !paid)
    return {false, "frobbit-verification: compile spend blocked\n" + paid.error()};
  // The header is fixed to Triage whatever the operator owns, while the other powerup effects
  // still enter the configuration.
  return frobbit::runFrobbitVerification(
      closedLoopConfig(operatorName, target, in.taskContext, in.powerups, frobbit::HeaderVariant::Triage));
}

frobbit::FrobbitReport runStudyCompileLoop(const std::string& operatorName, const CompileTarget& target,
                                           std::int64_t ringDepth, std::int64_t iterationMax) {
  // No powerup bonus and no payment hook: a study measures the loop, it does not buy attempts.
  frobbit::FrobbitConfig config = targetConfig(operatorName, target);
  config.gcHeaderVariant = frobbit::HeaderVariant::Triage;
  // The policy still goes in front, so a study sees the same operator context as an ordinary run
  // without a task.
  config.gcTaskContext = effectiveAgentTaskContext(operatorName, "");
  // One argument sets both the deep budget and the iteration limit, keeping them equal as
  // closedLoopConfig does; only the ring depth varies separately.
  config.gcDeepBudget = iterationMax;
  config.gcRingDepth = ringDepth;
  config.gcIterationMax = iterationMax;
  return frobbit::runFrobbitLoop(config);
}

}  // namespace frobbits
