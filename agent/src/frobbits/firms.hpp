#pragma once
// Frobbits.Firms: the firm registry of the agent world, a constant table of three firms that is
// part of the program (never read from or written to a file). A firm is a manager and its
// members, who together carry out firm workflows. Every lookup is exact (no case folding, no
// trimming) and gives the first match in table order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frobbits/types.hpp"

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

}  // namespace frobbits
