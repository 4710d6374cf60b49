#pragma once
// Frobbits.Workflow.Execute.Payment: a stage given to an outsider under a governed subcontract
// is paid by the firm's manager before it runs, every attempt anew, at the price of an
// outsourced sub-job. Firm members are not paid here.
#include <cstdint>
#include <functional>
#include <string_view>

#include "corvane/core/result.hpp"
#include "frobbits/types.hpp"
#include "frobbits/workflow/match.hpp"

namespace frobbits::workflow {

// One wallet change (the economy's adjustWallet; tests put faults in its place).
using WalletChange =
    std::function<corvane::Result<FrobbitOperator>(std::string_view operatorName, std::int64_t amount,
                                                   std::string_view label)>;

// The units paid: the price for a "governed-subcontract" selection (the manager debited, the
// subcontractor credited, a "spend.log" line each), 0 for any other kind (nothing touched).
// When the credit fails the manager is refunded; the message says whether that refund failed too.
corvane::Result<std::int64_t> settleSubcontract(const Firm& firm, const WorkflowSelection& selection,
                                                std::string_view stageId, const WalletChange& adjust = {});

}  // namespace frobbits::workflow
