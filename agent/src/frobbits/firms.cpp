/*
 * Holds a fixed table of firms and ranks them by the money their people and workflows brought in
 * and cost. For the leaderboard, firmsLeaderboardText reads four stores, enrichFirm turns the rows
 * into totals on a copy of each firm, and the copies are sorted by score and rendered. The table
 * itself keeps its zeros, so totals exist only in those copies. The other functions work on the
 * table or on values passed to them and read no store.
 */
#include "frobbits/firms.hpp"

#include <algorithm>
#include <unordered_set>

#include "corvane/core/textform.hpp"
#include "corvane/core/wrapping.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workflow/store/current.hpp"

namespace frobbits {

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. The initialisers are positional: id, manager, members, revenue, spend, completed
// bounties.
const std::vector<Firm>& firms() {
  static const std::vector<Firm> table = {
      Firm{"ledger-and-sons", "ledger", {"patchbit", "wrench"}, 0, 0, 0},
      Firm{"arbiter-review-house", "arbiter", {}, 0, 0, 0},
      Firm{"accelerate-lab", "quartz", {"solder"}, 0, 0, 0},
  };
  return table;
}

// The list starts with the manager, so a manager who is also listed as a member appears once, in
// first place.
std::vector<std::string> firmMemberNames(const Firm& firm) {
  std::vector<std::string> names{firm.firmManager};
  for (const auto& member : firm.firmMembers)
    if (std::find(names.begin(), names.end(), member) == names.end()) names.push_back(member);
  return names;
}

bool firmManagerAccepts(const Firm& firm, std::string_view operatorName) { return firm.firmManager == operatorName; }

std::optional<Firm> lookupFirm(std::string_view firmId) {
  for (const auto& firm : firms())
    if (firm.firmId == firmId) return firm;
  return std::nullopt;
}

std::optional<Firm> firmForOperator(std::string_view operatorName) {
  for (const auto& firm : firms()) {
    const auto names = firmMemberNames(firm);
    if (std::find(names.begin(), names.end(), operatorName) != names.end()) return firm;
  }
  return std::nullopt;
}

std::int64_t firmScore(const Firm& firm) { return corvane::wrappingSub(firm.firmRevenue, firm.firmSpend); }

// Attempts are matched by operator name, stages by workflow. A completed attempt with reward 50
// and spend 10, another attempt with reward 0 and spend 5, and a stage with spend 20 give revenue
// 50, spend 35, completed 1 and a score of 15.
Firm enrichFirm(const Firm& firm, const std::vector<bounties::BountyAttempt>& attempts,
                const std::vector<workflow::AccelerateWorkflow>& workflows,
                const std::vector<workflow::WorkflowStage>& stages) {
  const auto names = firmMemberNames(firm);
  const auto isMember = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  std::int64_t revenue = 0, spend = 0, completed = 0;
  for (const auto& attempt : attempts) {
    if (!isMember(attempt.attemptOperator)) continue;
    revenue = corvane::wrappingAdd(revenue, attempt.attemptReward);
    spend = corvane::wrappingAdd(spend, attempt.attemptSpend);
    if (attempt.attemptStatus == "completed") ++completed;
  }
  // Holds views of the ids inside `workflows`, which outlives the set. Being a set, it also merges
  // repeated workflow rows, so a stage is not charged twice.
  std::unordered_set<std::string_view> ownWorkflows;
  for (const auto& wf : workflows)
    if (wf.workflowFirmId == firm.firmId) ownWorkflows.insert(wf.workflowId);
  // Who carried out the stage plays no part: its spend is charged to the firm that owns the
  // workflow, even if the operator is an outsider.
  for (const auto& stage : stages)
    if (ownWorkflows.contains(stage.stageWorkflowId)) spend = corvane::wrappingAdd(spend, stage.stageSpend);
  // The totals replace the figures of the firm passed in, so enriching an already enriched firm
  // does not count rows twice.
  return Firm{firm.firmId, firm.firmManager, firm.firmMembers, revenue, spend, completed};
}

std::string renderFirmRank(const Firm& firm) {
  return "  " + firm.firmId + " score=" + std::to_string(firmScore(firm)) + " revenue=" +
         std::to_string(firm.firmRevenue) + " spend=" + std::to_string(firm.firmSpend) +
         " manager=" + firm.firmManager;
}

// The members line shows firmMembers as stored, without the duplicate removal of firmMemberNames;
// the manager has a line of its own.
std::string renderFirm(const Firm& firm) {
  return "  " + firm.firmId + ":\n    manager: " + firm.firmManager + "\n    members: " +
         corvane::textform::show(firm.firmMembers) + "\n    revenue: " + std::to_string(firm.firmRevenue) +
         "\n    spend: " + std::to_string(firm.firmSpend) + "\n    completed-bounties: " +
         std::to_string(firm.firmCompletedBounties) + "\n";
}

const std::string& firmsText() {
  // Built once and reused, which is sound because the table it renders does not change.
  static const std::string text = [] {
    std::string out =
        "firms:\n"
        "  a firm is a manager plus individually qualified members undertaking persisted Zuriduraza workflows.\n"
        "  workflow stages are assigned by Frobbits; managers may request governed reassignment.\n"
        "  outside stage assignment requires an outsource-voucher; revenue settles only on workflow completion.\n";
    // The block already ends in a line feed, so the added one leaves a blank line after each firm.
    for (const auto& firm : firms()) out += renderFirm(firm) + "\n";
    return out;
  }();
  return text;
}

FirmStores realFirmStores() {
  return FirmStores{&workboard::readOperatorProfiles, &bounties::readBountyAttempts, &workflow::store::readWorkflows,
                    &workflow::store::readWorkflowStages};
}

std::string firmsLeaderboardText(const FirmStores& stores) {
  (void)workboard::seedOperatorProfilesFromCatalog();  // the profile read that follows decides
  // Runs after the seeding so that it sees the seeded roster. The profiles only gate the report: a
  // failed read stops it, but their contents do not enter the scores.
  const auto profiles = stores.profiles();
  const auto attempts = stores.attempts();
  const auto workflows = stores.workflows();
  const auto stages = stores.stages();
  const auto failed = [](const char* store, const std::string& message) {
    return std::string("firms-leaderboard: ") + store + " unavailable\nerror: " + message;
  };
  // The checks follow the read order, so when several stores fail the earliest one is named. They
  // must precede the loop below, which dereferences the other three results.
  if (!profiles) return failed("profiles", profiles.error());
  if (!attempts) return failed("bounty ledger", attempts.error());
  if (!workflows) return failed("workflow ledger", workflows.error());
  if (!stages) return failed("stage ledger", stages.error());
  std::vector<Firm> scored;
  for (const auto& firm : firms()) scored.push_back(enrichFirm(firm, *attempts, *workflows, *stages));
  // Highest score first. The comparison must stay strict, as the sort requires that equal firms
  // compare false both ways; with empty ledgers all scores are 0 and the table order remains.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const Firm& a, const Firm& b) { return firmScore(a) > firmScore(b); });
  std::string out = "firms-leaderboard:\n";
  for (const auto& firm : scored) out += renderFirmRank(firm) + "\n";
  return out;
}

}  // namespace frobbits
