/*
 * Pays a subcontractor by debiting the firm's manager and then crediting the operator, giving the
 * manager the price back when the credit fails.
 */
#include "frobbits/workflow/execute/payment.hpp"

#include <string>


namespace frobbits::workflow {

corvane::Result<std::int64_t> settleSubcontract(const Firm& firm, const WorkflowSelection& selection,
                                                std::string_view stageId, const WalletChange& change) {
  if (selection.selectedAssignmentKind != kindGovernedSubcontract) return std::int64_t{0};
  // Wallet and spend log use opposite signs. At a price of 5, the manager's wallet changes by -5
  // and the log says 5; the subcontractor's wallet changes by 5 and the log says -5.
  const std::int64_t price = spendPrice(SpendKind::SpendOutsourceSubjob);
  const std::string& manager = firm.firmManager;
  const std::string& sub = selection.selectedOperator.operatorName;
  const std::string stage(stageId);

  // The debit goes first, so when it fails nothing has been credited and nothing needs undoing.
  const auto debited = change(manager, -price, "workflow-subcontract:" + stage + ":" + sub);
  if (!debited) return corvane::fail("subcontract payment blocked: " + debited.error());
  // The spend log is a record of what happened; a failed line changes no payment.
  (void)appendSpendLog(manager, "workflow-subcontract:" + sub, price, debited.value().operatorWallet);

  const auto credited = change(sub, price, "workflow-subcontract-receipt:" + stage + ":" + manager);
  if (!credited) {
    const auto refunded = change(manager, price, "workflow-subcontract-refund:" + stage);
    // Saying "refunded" when the refund failed would hide the manager's lost units.
    if (!refunded)
      return corvane::fail("subcontract receipt failed and refund failed: " + credited.error() + "; " +
                           refunded.error());
    return corvane::fail("subcontract receipt failed and was refunded: " + credited.error());
  }
  (void)appendSpendLog(sub, "workflow-subcontract-receipt:" + manager, -price, credited.value().operatorWallet);
  // finishStage adds this amount to the stage's spend.
  return price;
}

}  // namespace frobbits::workflow
