#include "frobbits/compile_job.hpp"

#include "corvane/core/text.hpp"
#include "corvane/core/utf8.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbit/implementation_loop.hpp"
#include "frobbit/landing.hpp"
#include "frobbit/verify.hpp"
#include "frobbits/economy.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/powerup_inventory.hpp"
#include "frobbits/workboard/policy.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles.hpp"

namespace frobbits {

namespace {

// A throttled or overloaded model provider: matched after lower-casing.
constexpr std::string_view kPendingWords[] = {"rate limit", "too many requests", "status 429", "capacity unavailable",
                                              "temporarily unavailable"};
// A run that cannot go on as it stands: matched case and all.
constexpr std::string_view kBlockedWords[] = {"NEEDS-CONTEXT", "CANNOT-FIX", "no .hs compiler location",
                                              "shielding rejected", "codebase drift"};

constexpr std::string_view kLandingNotes = "Frobbit closed compile loop";

}  // namespace

bool compileSucceeded(const frobbit::FrobbitReport& report) { return report.grSucceeded; }

std::int64_t compileRepairCount(const frobbit::FrobbitReport& report) { return report.grRepairCount; }

std::string compileTranscript(const frobbit::FrobbitReport& report) { return frobbit::renderReport(report); }

bool isGearboxLine(std::string_view line) { return frobbit::liveRuntimeTelemetryLine(line); }

std::string compileGearboxText(std::string_view transcript) {
  std::string gearbox;
  for (const auto line : corvane::lineFeedLines(transcript)) {
    if (!isGearboxLine(line)) continue;
    gearbox += line;
    gearbox += '\n';
  }
  return gearbox;
}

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
  return label + ": " + status + "\n" + "job-id: " + jobId + "\n" + transcript + "\n" + landed + "\n";
}

// --- closed-loop configuration ---

namespace {

bool owns(const std::vector<std::string>& powerups, std::string_view id) {
  for (const auto& p : powerups)
    if (p == id) return true;
  return false;
}

std::int64_t deepBudgetFor(const std::vector<std::string>& powerups) { return owns(powerups, "deep-ring-boost") ? 3 : 2; }

// An unreadable inventory counts as owning nothing.
std::vector<std::string> powerupsOf(const std::string& operatorName) {
  return ownedPowerups(operatorName).valueOr({});
}

}  // namespace

frobbit::FrobbitConfig closedLoopConfig(const std::string& operatorName, const CompileTarget& target,
                                        const std::string& taskContext, const std::vector<std::string>& powerups,
                                        frobbit::HeaderVariant header) {
  const std::int64_t budget = deepBudgetFor(powerups);
  frobbit::FrobbitConfig c;
  c.gcVeyrinConfig = target.ctVeyrinConfig;
  c.gcVeyrinAuthority = target.ctVeyrinAuthority;
  c.gcVeyrinTarget = target.ctVeyrinTarget;
  c.gcRepository = target.ctRepository;
  c.gcBrannockAgent = operatorName;
  c.gcMaxAttempts = target.ctMaxAttempts + (owns(powerups, "extra-compile-attempt") ? 1 : 0);
  c.gcBeforeAttempt = [operatorName, budget](std::int64_t attempt) {
    return debitCompileAttempt(operatorName, budget, attempt);
  };
  c.gcLandingMode = frobbit::parseLandingMode(target.ctLanding);
  c.gcHeaderVariant = header;
  c.gcTaskContext = taskContext;
  c.gcDeepBudget = budget;
  c.gcRingDepth = 2;
  c.gcIterationMax = budget;
  return c;
}

corvane::Result<void> debitCompileAttempt(const std::string& operatorName, std::int64_t deepBudget,
                                          std::int64_t attempt) {
  const std::string label =
      "compile-attempt:" + std::to_string(attempt) + "; deep-worker-budget=" + std::to_string(deepBudget);
  const auto price = spendPrice(SpendKind::SpendCompileAttempt);
  const auto paid = adjustWallet(operatorName, -price, label);
  if (!paid) return corvane::fail(paid.error());
  (void)appendSpendLog(operatorName, label, price, paid->operatorWallet);
  return corvane::success();
}

frobbit::FrobbitReport runClosedCompileLoopConfigured(const std::string& operatorName, const CompileTarget& target,
                                                      const std::string& taskContext,
                                                      const std::vector<std::string>& powerups,
                                                      frobbit::HeaderVariant header) {
  return frobbit::runFrobbitLoop(closedLoopConfig(operatorName, target, taskContext, powerups, header));
}

frobbit::HeaderVariant selectHeaderVariant(const std::vector<std::string>& powerups) {
  if (owns(powerups, "header-patch-first")) return frobbit::HeaderVariant::PatchFirst;
  if (owns(powerups, "header-location-scout")) return frobbit::HeaderVariant::RiruvaveVizoz;
  return frobbit::HeaderVariant::Triage;
}

std::string joinContext(std::string_view first, std::string_view second) {
  if (second.empty()) return std::string(first);
  return std::string(first) + "\n" + std::string(second);
}

std::string effectiveAgentTaskContext(const std::string& operatorName, const std::string& taskContext) {
  const auto profile = workboard::agentByNameIO(operatorName);
  if (profile) return joinContext(workboard::agentIntelligenceCharge(profile.value()), taskContext);
  return joinContext("FROBBITS_AGENT_POLICY_UNAVAILABLE\nagent: " + operatorName + "\nerror: " + profile.error() + "\n",
                     taskContext);
}

// --- closed-loop entry points ---

namespace {

// The common preparation: the inventory first, then the agent policy, then the configuration.
frobbit::FrobbitConfig preparedConfig(const std::string& operatorName, const CompileTarget& target,
                                      const std::string& taskContext,
                                      const std::optional<frobbit::HeaderVariant>& header) {
  const auto powerups = powerupsOf(operatorName);
  const auto context = effectiveAgentTaskContext(operatorName, taskContext);
  return closedLoopConfig(operatorName, target, context, powerups, header.value_or(selectHeaderVariant(powerups)));
}

}  // namespace

frobbit::FrobbitReport runClosedCompileLoop(const std::string& operatorName, const CompileTarget& target) {
  return runClosedCompileLoopWithContext(operatorName, target, "");
}

frobbit::FrobbitReport runClosedCompileLoopWithContext(const std::string& operatorName, const CompileTarget& target,
                                                       const std::string& taskContext) {
  return frobbit::runFrobbitLoop(preparedConfig(operatorName, target, taskContext, std::nullopt));
}

frobbit::FrobbitReport runClosedCompileLoopWithHeader(const std::string& operatorName, const CompileTarget& target,
                                                      const std::string& taskContext, frobbit::HeaderVariant header) {
  return frobbit::runFrobbitLoop(preparedConfig(operatorName, target, taskContext, header));
}

frobbit::FrobbitReport runClosedImplementationLoopWithContext(const std::string& operatorName,
                                                              const CompileTarget& target,
                                                              const std::string& taskContext) {
  auto config = preparedConfig(operatorName, target, taskContext, std::nullopt);
  config.gcRingDepth = target.ctImplementationRingDepth;
  config.gcIterationMax = target.ctImplementationIterationMax;
  return frobbit::runFrobbitImplementation(config);
}

std::pair<bool, std::string> runClosedWorkflowVerification(const std::string& operatorName,
                                                           const CompileTarget& target) {
  const auto powerups = powerupsOf(operatorName);
  const auto context = effectiveAgentTaskContext(operatorName, "full workflow verification");
  // The attempt after the last one the compile loop itself may use for this operator.
  const std::int64_t attempt = target.ctMaxAttempts + (owns(powerups, "extra-compile-attempt") ? 2 : 1);
  if (auto paid = debitCompileAttempt(operatorName, deepBudgetFor(powerups), attempt); !paid)
    return {false, "frobbit-verification: compile spend blocked\n" + paid.error()};
  return frobbit::runFrobbitVerification(
      closedLoopConfig(operatorName, target, context, powerups, frobbit::HeaderVariant::Triage));
}

frobbit::FrobbitReport runStudyCompileLoop(const std::string& operatorName, const CompileTarget& target,
                                           std::int64_t ringDepth, std::int64_t iterationMax) {
  frobbit::FrobbitConfig c;
  c.gcVeyrinConfig = target.ctVeyrinConfig;
  c.gcVeyrinAuthority = target.ctVeyrinAuthority;
  c.gcVeyrinTarget = target.ctVeyrinTarget;
  c.gcRepository = target.ctRepository;
  c.gcBrannockAgent = operatorName;
  c.gcMaxAttempts = target.ctMaxAttempts;
  c.gcLandingMode = frobbit::parseLandingMode(target.ctLanding);
  c.gcHeaderVariant = frobbit::HeaderVariant::Triage;
  c.gcTaskContext = effectiveAgentTaskContext(operatorName, "");
  c.gcDeepBudget = iterationMax;
  c.gcRingDepth = ringDepth;
  c.gcIterationMax = iterationMax;
  return frobbit::runFrobbitLoop(c);
}

}  // namespace frobbits
