/*
 * Drives settleSubcontract, which in these tests moves 12 from a firm's manager to the selected
 * operator and returns the amount paid. A payment is a debit, then a receipt for the payee, then a
 * refund if the receipt fails, and the tests stop it at successive steps. Wallets and spend.log
 * are read back from disk after each settlement under test.
 */
#include "frobbits/workflow/execute/payment.hpp"

#include <gtest/gtest.h>

#include "evaluation_root_test_base.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::workflow {
namespace {

const Firm kFirm{"f", "boss", {"ann"}, 0, 0, 0};

FrobbitOperator agent(std::string name, std::int64_t wallet) {
  return {std::move(name), Rank::Frobbit, wallet, {}, {}, 50, 0, 0, ""};
}

WorkflowSelection selection(std::string who, std::string kind = "governed-subcontract") {
  return {agent(std::move(who), 0), std::move(kind)};
}

class Settlement : public frobbits::testing::EvaluationRootTest {
 protected:
  void profiles(const std::vector<FrobbitOperator>& all) { ASSERT_TRUE(workboard::writeOperatorProfiles(all)); }
  std::int64_t wallet(const std::string& name) {
    for (const auto& o : workboard::readOperatorProfiles().value())
      if (o.operatorName == name) return o.operatorWallet;
    // Marks a name absent from the roster, since 0 is a real balance in these tests.
    return -999;
  }
};

TEST_F(Settlement, PaysTheSubcontractorEachTime) {
  profiles({agent("boss", 24), agent("out", 3)});
  EXPECT_EQ(settleSubcontract(kFirm, selection("out"), "st-1").value(), 12);
  EXPECT_EQ(settleSubcontract(kFirm, selection("out"), "st-1").value(), 12);
  // boss goes 24, 12, 0 and out goes 3, 15, 27. Both calls pass st-1, so a repeated name does not
  // block a second payment.
  EXPECT_EQ(wallet("boss"), 0);
  EXPECT_EQ(wallet("out"), 27);
  // A row holds name, label, amount and balance afterwards; money received is logged as a negative
  // amount.
  EXPECT_EQ(file("spend.log"),
            "boss\tworkflow-subcontract:out\t12\t12\nout\tworkflow-subcontract-receipt:boss\t-12\t15\n"
            "boss\tworkflow-subcontract:out\t12\t0\nout\tworkflow-subcontract-receipt:boss\t-12\t27\n");
  EXPECT_EQ(settleSubcontract(kFirm, selection("out"), "st-1").error(),
            "subcontract payment blocked: insufficient wallet for workflow-subcontract:st-1:out: need 12 have 0");
}

TEST_F(Settlement, OtherKindsTouchNothing) {
  // The kind must match exactly: a capital letter or a trailing space pays 0 and creates no file.
  for (const char* kind : {"firm-member", "firm-member-retry", "Governed-subcontract", "governed-subcontract "})
    EXPECT_EQ(settleSubcontract(kFirm, selection("out", kind), "s").value(), 0) << kind;
  EXPECT_EQ(file("agents.tsv"), "<missing>");
  EXPECT_EQ(file("spend.log"), "<missing>");
}

TEST_F(Settlement, FailedReceiptRefunds) {
  profiles({agent("boss", 11)});
  EXPECT_EQ(settleSubcontract(kFirm, selection("ghost"), "s").error(),
            "subcontract payment blocked: insufficient wallet for workflow-subcontract:s:ghost: need 12 have 11");
  EXPECT_EQ(file("spend.log"), "<missing>");
  profiles({agent("boss", 12)});
  EXPECT_EQ(settleSubcontract(kFirm, selection("ghost"), "s").error(),
            "subcontract receipt failed and was refunded: operator not found: ghost");
  EXPECT_EQ(wallet("boss"), 12);
  // The refund brings the wallet back to 12 but adds no row, so the log still ends with the
  // debit's balance of 0.
  EXPECT_EQ(file("spend.log"), "boss\tworkflow-subcontract:ghost\t12\t0\n");
}

TEST_F(Settlement, AFailedRefundIsNotReportedAsARefund) {
  profiles({agent("boss", 12)});
  int calls = 0;
  const WalletChange change = [&](std::string_view name, std::int64_t amount,
                                  std::string_view label) -> corvane::Result<FrobbitOperator> {
    // Call 1, the debit, is real. Calls 2 and 3, the receipt and the refund, fail, which leaves
    // boss at 0.
    if (++calls == 1) return adjustWallet(name, amount, label);
    return corvane::fail("roster write failed (" + std::string(label) + ")");
  };
  EXPECT_EQ(settleSubcontract(kFirm, selection("out"), "s", change).error(),
            "subcontract receipt failed and refund failed: roster write failed (workflow-subcontract-receipt:s:boss); "
            "roster write failed (workflow-subcontract-refund:s)");
  EXPECT_EQ(wallet("boss"), 0);
}

}  // namespace
}  // namespace frobbits::workflow
