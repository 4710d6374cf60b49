#include "frobbits/workflow/execute/payment.hpp"

#include "frobbits/economy.hpp"

namespace frobbits::workflow {

corvane::Result<std::int64_t> settleSubcontract(const Firm& firm, const WorkflowSelection& selection,
                                                std::string_view stageId, const WalletChange& change) {
  if (selection.selectedAssignmentKind != "governed-subcontract") return std::int64_t{0};
  const WalletChange adjust = change ? change : WalletChange(adjustWallet);
  const std::int64_t price = spendPrice(SpendKind::SpendOutsourceSubjob);
  const std::string& manager = firm.firmManager;
  const std::string& subcontractor = selection.selectedOperator.operatorName;
  const auto debited =
      adjust(manager, -price, "workflow-subcontract:" + std::string(stageId) + ":" + subcontractor);
  if (!debited) return corvane::fail("subcontract payment blocked: " + debited.error());
  (void)appendSpendLog(manager, "workflow-subcontract:" + subcontractor, price, debited.value().operatorWallet);
  const auto credited =
      adjust(subcontractor, price, "workflow-subcontract-receipt:" + std::string(stageId) + ":" + manager);
  if (!credited) {
    const auto refunded = adjust(manager, price, "workflow-subcontract-refund:" + std::string(stageId));
    // Say so when the manager's units could not be given back either.
    if (!refunded)
      return corvane::fail("subcontract receipt failed and refund failed: " + credited.error() + "; " +
                           refunded.error());
    return corvane::fail("subcontract receipt failed and was refunded: " + credited.error());
  }
  (void)appendSpendLog(subcontractor, "workflow-subcontract-receipt:" + manager, -price,
                       credited.value().operatorWallet);
  return price;
}

}  // namespace frobbits::workflow
