#pragma once
// Frobbits.Workflow.Execute.Payment: a governed subcontract is paid before each attempt of the
// stage runs. The firm's manager pays the outsourced sub-job's price to the subcontractor; firm
// members are never paid here.
#include <cstdint>
#include <functional>
#include <string_view>

#include "corvane/core/result.hpp"
#include "frobbits/economy.hpp"
#include "frobbits/types.hpp"
#include "frobbits/workflow/match.hpp"

namespace frobbits::workflow {

// The units paid: the price for the kind "governed-subcontract" (exactly), else 0 with nothing
// read or written. A failed credit refunds the manager; the message says whether the refund
// went through.
// Every wallet change of the settlement goes through `change` (the economy's adjustWallet
// unless a test puts faults into it).
using WalletChange =
    std::function<corvane::Result<FrobbitOperator>(std::string_view name, std::int64_t amount, std::string_view label)>;
corvane::Result<std::int64_t> settleSubcontract(const Firm& firm, const WorkflowSelection& selection,
                                                std::string_view stageId, const WalletChange& change = adjustWallet);

}  // namespace frobbits::workflow
