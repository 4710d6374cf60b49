#pragma once
// Frobbits.Firms: the firm registry of the agent world, a constant table of three firms that is
// part of the program (never read from or written to a file). A firm is a manager and its
// members, who together carry out firm workflows. Every lookup is exact (no case folding, no
// trimming) and gives the first match in table order.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/core/result.hpp"
#include "frobbits/bounties/ledger.hpp"
#include "frobbits/types.hpp"
#include "frobbits/workflow/types.hpp"

namespace frobbits {

// "ledger-and-sons" (manager "ledger"; "patchbit", "wrench"), "arbiter-review-house"
// ("arbiter"; none) and "accelerate-lab" ("quartz"; "solder"), in this order; revenue, spend
// and completed bounties 0.
const std::vector<Firm>& firms();

// The manager, then the members in order, a later repeat dropped.
std::vector<std::string> firmMemberNames(const Firm& firm);
// Whether the name is the firm's manager.
bool firmManagerAccepts(const Firm& firm, std::string_view operatorName);
// The firm with this id.
std::optional<Firm> lookupFirm(std::string_view firmId);
// The first firm whose member names (the manager included) hold the operator.
std::optional<Firm> firmForOperator(std::string_view operatorName);

// Revenue minus spend (wrapping at 64 bits, like every sum of the scores).
std::int64_t firmScore(const Firm& firm);
// A copy of the firm with revenue, spend and completed bounties computed from the rows: the
// bounty attempts of its member names (every status; "completed" exactly counts as completed)
// and the spend of the stages whose workflow id is one of the firm's workflows. A stage counts
// once however many workflow rows of the firm carry its id.
Firm enrichFirm(const Firm& firm, const std::vector<bounties::BountyAttempt>& attempts,
                const std::vector<workflow::AccelerateWorkflow>& workflows,
                const std::vector<workflow::WorkflowStage>& stages);
// "  <id> score=<s> revenue=<r> spend=<p> manager=<m>", without a line feed.
std::string renderFirmRank(const Firm& firm);
// The six-line block of the `firms` report, each line ended by a line feed.
std::string renderFirm(const Firm& firm);
// The report of `firms`: the table as stored (always zeros); reads nothing.
const std::string& firmsText();

// The four stores the leaderboard reads, in this order; the defaults are the real stores.
struct FirmStores {
  std::function<corvane::Result<std::vector<FrobbitOperator>>()> profiles;
  std::function<corvane::Result<std::vector<bounties::BountyAttempt>>()> attempts;
  std::function<corvane::Result<std::vector<workflow::AccelerateWorkflow>>()> workflows;
  std::function<corvane::Result<std::vector<workflow::WorkflowStage>>()> stages;
};
FirmStores realFirmStores();
// The report of `firms-leaderboard`: seeds the roster, runs all four reads, reports the first
// failure in read order, else the firms ranked by score (stable: ties keep table order).
std::string firmsLeaderboardText(const FirmStores& stores = realFirmStores());

}  // namespace frobbits
