/*
 * Picks the operator for a stage by narrowing a pool of profiles and sorting what remains.
 * selectStageOperator tries its pools in turn, and each goes through the same eligibility test and
 * the same ordering, so the steps differ only in who is offered and who is excluded. The attempt
 * cost ties selection to the retry limit: a candidate must afford one attempt to be eligible, and
 * stageRetryLimit later counts how many more the wallet covers.
 */
#include "frobbits/workflow/match.hpp"

#include <algorithm>

#include "frobbits/academy/gate.hpp"
#include "frobbits/powerup_inventory.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::workflow {

using corvane::fail;
using corvane::Result;

namespace {

constexpr std::int64_t kAttemptCost = 2;
constexpr std::int64_t kBaseAllowance = 2;
constexpr std::int64_t kExtraAllowance = 3;
constexpr std::int64_t kSmallestAllowance = 1;
constexpr std::int64_t kVerificationReliabilityFloor = 80;
constexpr std::string_view kClosedLoop = "closed-loop";
constexpr std::string_view kVoucher = "outsource-voucher";
constexpr std::string_view kExtraAttempt = "extra-compile-attempt";

bool among(const std::vector<std::string>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The manager followed by the members, each name once.
std::vector<std::string> firmRoster(const Firm& firm) {
  std::vector<std::string> roster{firm.firmManager};
  for (const auto& m : firm.firmMembers)
    if (!among(roster, m)) roster.push_back(m);
  return roster;
}

// The pool must not be empty, since front() on an empty vector is undefined. The callers test for
// that first.
Result<WorkflowSelection> firstOf(std::vector<FrobbitOperator> pool, std::string_view kind) {
  return WorkflowSelection{orderCandidates(std::move(pool)).front(), std::string(kind)};
}

// a / b rounded toward negative infinity, for b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  // C++ division truncates toward zero, so a negative inexact quotient needs one more step down:
  // -3 / 2 gives -1 with remainder -1, and the result is -2.
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

ClosedLoopGate academyClosedLoopGate() { return academy::compilerClosedLoopGate; }

Result<WorkflowSelection> selectStageOperator(const Firm& firm, const WorkflowStage& stage,
                                              const ClosedLoopGate& gate) {
  auto operators = workboard::agentsIO();
  if (!operators) return fail(operators.error());
  const auto roster = firmRoster(firm);
  // The people keep the order of the profiles, not of the roster, and a roster name without a
  // profile drops out.
  std::vector<FrobbitOperator> people;
  for (const auto& o : operators.value())
    if (among(roster, o.operatorName)) people.push_back(o);

  // No attempt limit applies here: with 2 of 2 attempts used, a member who has not tried the stage
  // is still chosen, while the retry step below is skipped.
  if (auto fresh = eligibleCandidates(stage, stage.stageAttemptedOperators, people, gate); !fresh.empty())
    return firstOf(std::move(fresh), kindFirmMember);
  // The empty exclusion list lets earlier workers compete again, but they must still pass every
  // eligibility check, the wallet included.
  if (stage.stageAttemptCount < stage.stageMaxAttempts)
    if (auto again = eligibleCandidates(stage, {}, people, gate); !again.empty())
      return firstOf(std::move(again), kindFirmMemberRetry);
  // All profiles are handed over, not just the firm's, because the subcontract step looks for
  // outsiders and removes the roster itself.
  return selectSubcontract(firm, stage, operators.value(), gate);
}

Result<WorkflowSelection> selectSubcontract(const Firm& firm, const WorkflowStage& stage,
                                            const std::vector<FrobbitOperator>& operators,
                                            const ClosedLoopGate& gate) {
  // The voucher has to belong to the manager; one owned by another member does not count. A failed
  // read gets its own error text, so it is not mistaken for a missing voucher.
  const auto powerups = ownedPowerups(firm.firmManager);
  if (!powerups) return fail("subcontract authority unavailable: " + powerups.error());
  if (!among(powerups.value(), kVoucher)) return fail(missingCapabilityMessage(firm, stage));
  // Leaving out the roster keeps a firm member from being recorded as a subcontractor, and leaving
  // out the attempted operators gives an outsider no second try at the same stage.
  auto excluded = firmRoster(firm);
  excluded.insert(excluded.end(), stage.stageAttemptedOperators.begin(), stage.stageAttemptedOperators.end());
  auto pool = eligibleCandidates(stage, excluded, operators, gate);
  if (pool.empty()) return fail(missingCapabilityMessage(firm, stage));
  return firstOf(std::move(pool), kindGovernedSubcontract);
}

std::vector<FrobbitOperator> eligibleCandidates(const WorkflowStage& stage, const std::vector<std::string>& excluded,
                                                const std::vector<FrobbitOperator>& candidates,
                                                const ClosedLoopGate& gate) {
  std::vector<FrobbitOperator> eligible;
  for (const auto& c : candidates)
    if (!among(excluded, c.operatorName) && candidateEligible(stage, c, gate)) eligible.push_back(c);
  return eligible;
}

bool candidateEligible(const WorkflowStage& stage, const FrobbitOperator& candidate, const ClosedLoopGate& gate) {
  if (candidate.operatorRank == Rank::PreFrobbit) return false;
  // The gate is asked only for stages that list "closed-loop", and only after the rank check. Its
  // Result is used as a yes or no, so the reason for a refusal is dropped.
  if (among(stage.stageCapabilities, kClosedLoop) && !gate(candidate.operatorName)) return false;
  if (candidate.operatorWallet < operatorAttemptCost(candidate)) return false;
  // A stage without capabilities passes here, as all_of is true for an empty range.
  return std::all_of(stage.stageCapabilities.begin(), stage.stageCapabilities.end(),
                     [&](const std::string& capability) { return operatorHasCapability(candidate, capability); });
}

bool operatorHasCapability(const FrobbitOperator& candidate, std::string_view capability) {
  // The closed-loop requirement is the gate's alone; no skill or tool stands in for it.
  if (capability == kClosedLoop) return true;
  if (capability == "haskell") return among(candidate.operatorSkills, "haskell") || among(candidate.operatorTools, "frobbit");
  // The skill is enough by itself, while the "veyrin" tool counts only from reliability 80 up: a
  // candidate with the tool and 79 is refused, with 80 accepted.
  if (capability == "verification")
    return among(candidate.operatorSkills, "verification") ||
           (among(candidate.operatorTools, "veyrin") && candidate.operatorReliability >= kVerificationReliabilityFloor);
  // Any other capability needs an exact match among the skills or the tools.
  return among(candidate.operatorSkills, capability) || among(candidate.operatorTools, capability);
}

std::vector<FrobbitOperator> orderCandidates(std::vector<FrobbitOperator> candidates) {
  // Testing for below zero gives the sort the strict ordering it requires; a test that let equals
  // through would break it.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const FrobbitOperator& a, const FrobbitOperator& b) { return compareCandidate(a, b) < 0; });
  return candidates;
}

int compareCandidate(const FrobbitOperator& a, const FrobbitOperator& b) {
  const auto wa = rankWeight(a.operatorRank);
  const auto wb = rankWeight(b.operatorRank);
  // A lower rank weight wins before reliability is looked at, so weight 1 with reliability 50
  // comes ahead of weight 2 with reliability 99.
  if (wa != wb) return wa < wb ? -1 : 1;
  if (a.operatorReliability != b.operatorReliability) return a.operatorReliability > b.operatorReliability ? -1 : 1;
  // std::string compares its bytes as unsigned char, and UTF-8 byte order is code point order.
  const int byName = a.operatorName.compare(b.operatorName);
  return byName < 0 ? -1 : byName > 0 ? 1 : 0;
}

std::string missingCapabilityMessage(const Firm& firm, const WorkflowStage& stage) {
  std::string capabilities;
  for (const auto& c : stage.stageCapabilities) capabilities += (capabilities.empty() ? "" : ",") + c;
  return "no eligible member of " + firm.firmId + " meets stage capabilities: " + capabilities;
}

std::int64_t attemptCost(const std::vector<std::string>&) { return kAttemptCost; }

std::int64_t operatorAttemptCost(const FrobbitOperator&) { return attemptCost({}); }

std::int64_t stageRetryLimit(const FrobbitOperator& candidate, std::int64_t attemptCount) {
  const auto powerups = ownedPowerups(candidate.operatorName);
  // A failed read of the powerups counts as not owning the extra attempt, so the limit falls back
  // to the base allowance instead of raising an error.
  const bool extra = powerups && among(powerups.value(), kExtraAttempt);
  const std::int64_t allowance = extra ? kExtraAllowance : kBaseAllowance;
  const std::int64_t affordable = floorDiv(candidate.operatorWallet, operatorAttemptCost(candidate));
  // With 1 attempt made, a wallet of 5 and the extra powerup, the allowance is 3 but the wallet
  // pays for 5 / 2 = 2, so the limit becomes 3. The lower bound keeps the limit above the attempt
  // count even for an empty wallet.
  return attemptCount + std::max(kSmallestAllowance, std::min(allowance, affordable));
}

}  // namespace frobbits::workflow
