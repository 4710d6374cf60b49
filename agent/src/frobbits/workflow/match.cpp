#include "frobbits/workflow/match.hpp"

#include <algorithm>

#include "frobbits/academy/gate.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/powerup_inventory.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::workflow {

namespace {

constexpr std::int64_t kAttemptCost = 2;
constexpr std::int64_t kVerificationReliabilityFloor = 80;

bool holds(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<FrobbitOperator> firstInOrder(std::vector<FrobbitOperator> pool) {
  if (pool.empty()) return std::nullopt;
  return orderCandidates(std::move(pool)).front();
}

}  // namespace

bool operatorHasCapability(const FrobbitOperator& c, std::string_view capability) {
  if (capability == "closed-loop") return true;
  if (capability == "haskell") return holds(c.operatorSkills, "haskell") || holds(c.operatorTools, "frobbit");
  if (capability == "verification")
    return holds(c.operatorSkills, "verification") ||
           (holds(c.operatorTools, "veyrin") && c.operatorReliability >= kVerificationReliabilityFloor);
  return holds(c.operatorSkills, capability) || holds(c.operatorTools, capability);
}

bool candidateEligible(const WorkflowStage& stage, const FrobbitOperator& c) {
  if (c.operatorRank == Rank::PreFrobbit) return false;
  if (holds(stage.stageCapabilities, "closed-loop") && !academy::compilerClosedLoopGate(c.operatorName)) return false;
  if (c.operatorWallet < operatorAttemptCost(c)) return false;
  return std::all_of(stage.stageCapabilities.begin(), stage.stageCapabilities.end(),
                     [&](const std::string& capability) { return operatorHasCapability(c, capability); });
}

std::vector<FrobbitOperator> eligibleCandidates(const WorkflowStage& stage, const std::vector<std::string>& excluded,
                                                const std::vector<FrobbitOperator>& candidates) {
  std::vector<FrobbitOperator> eligible;
  for (const auto& c : candidates)
    if (!holds(excluded, c.operatorName) && candidateEligible(stage, c)) eligible.push_back(c);
  return eligible;
}

std::strong_ordering compareCandidate(const FrobbitOperator& a, const FrobbitOperator& b) {
  if (auto byRank = rankWeight(a.operatorRank) <=> rankWeight(b.operatorRank); byRank != 0) return byRank;
  if (auto byReliability = b.operatorReliability <=> a.operatorReliability; byReliability != 0) return byReliability;
  // UTF-8 byte order is code point order.
  const int byName = a.operatorName.compare(b.operatorName);
  return byName < 0 ? std::strong_ordering::less : byName > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

std::vector<FrobbitOperator> orderCandidates(std::vector<FrobbitOperator> candidates) {
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const FrobbitOperator& a, const FrobbitOperator& b) { return compareCandidate(a, b) < 0; });
  return candidates;
}

std::string missingCapabilityMessage(const Firm& firm, const WorkflowStage& stage) {
  std::string capabilities;
  for (const auto& c : stage.stageCapabilities) {
    if (!capabilities.empty()) capabilities += ',';
    capabilities += c;
  }
  return "no eligible member of " + firm.firmId + " meets stage capabilities: " + capabilities;
}

std::int64_t attemptCost(const std::vector<std::string>&) { return kAttemptCost; }

std::int64_t operatorAttemptCost(const FrobbitOperator&) { return attemptCost({}); }

std::int64_t stageRetryLimit(const FrobbitOperator& c, std::int64_t attemptCount) {
  const auto powerups = ownedPowerups(c.operatorName);
  const bool extra = powerups && holds(powerups.value(), "extra-compile-attempt");
  const std::int64_t allowance = extra ? 3 : 2;
  const std::int64_t cost = operatorAttemptCost(c);
  // Rounded toward negative infinity, as a negative wallet affords less than nothing.
  const std::int64_t affordable = c.operatorWallet / cost - (c.operatorWallet % cost < 0 ? 1 : 0);
  return attemptCount + std::max<std::int64_t>(1, std::min(allowance, affordable));
}

corvane::Result<WorkflowSelection> selectSubcontract(const Firm& firm, const WorkflowStage& stage,
                                                     const std::vector<FrobbitOperator>& operators) {
  const auto powerups = ownedPowerups(firm.firmManager);
  if (!powerups) return corvane::fail("subcontract authority unavailable: " + powerups.error());
  if (!holds(powerups.value(), "outsource-voucher")) return corvane::fail(missingCapabilityMessage(firm, stage));
  std::vector<std::string> excluded = firmMemberNames(firm);
  excluded.insert(excluded.end(), stage.stageAttemptedOperators.begin(), stage.stageAttemptedOperators.end());
  const auto chosen = firstInOrder(eligibleCandidates(stage, excluded, operators));
  if (!chosen) return corvane::fail(missingCapabilityMessage(firm, stage));
  return WorkflowSelection{*chosen, "governed-subcontract"};
}

corvane::Result<WorkflowSelection> selectStageOperator(const Firm& firm, const WorkflowStage& stage) {
  const auto profiles = workboard::agentsIO();
  if (!profiles) return corvane::fail(profiles.error());
  const auto roster = firmMemberNames(firm);
  std::vector<FrobbitOperator> people;
  for (const auto& p : profiles.value())
    if (holds(roster, p.operatorName)) people.push_back(p);
  if (auto chosen = firstInOrder(eligibleCandidates(stage, stage.stageAttemptedOperators, people)))
    return WorkflowSelection{*chosen, "firm-member"};
  if (stage.stageAttemptCount < stage.stageMaxAttempts)
    if (auto chosen = firstInOrder(eligibleCandidates(stage, {}, people)))
      return WorkflowSelection{*chosen, "firm-member-retry"};
  return selectSubcontract(firm, stage, profiles.value());
}

}  // namespace frobbits::workflow
