#include "frobbits/workflow/match.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "corvane/core/clock.hpp"
#include "frobbits/economy.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workflow/execute/payment.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::workflow {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

const std::string kStamp = "2026-12-27T10:00:00Z";

FrobbitOperator agent(std::string name, Rank rank, std::int64_t wallet, Texts skills, Texts tools,
                      std::int64_t reliability) {
  return FrobbitOperator{std::move(name), rank, wallet, std::move(skills), std::move(tools), reliability, 0, 0, ""};
}

WorkflowStage stageNeeding(Texts capabilities, Texts attempted = {}, std::int64_t attempts = 0,
                           std::int64_t maxAttempts = 2) {
  WorkflowStage s;
  s.stageId = "W-v1-stage-1";
  s.stageCapabilities = std::move(capabilities);
  s.stageAttemptedOperators = std::move(attempted);
  s.stageAttemptCount = attempts;
  s.stageMaxAttempts = maxAttempts;
  return s;
}

const Firm kFirm{"f", "boss", {"m1", "m2"}, 0, 0, 0};

class StageOperators : public frobbits::testing::EvaluationRootTest {
 protected:
  frobbits::testing::FixedClock clock{kStamp};
  void roster(const std::vector<FrobbitOperator>& profiles) { ASSERT_TRUE(workboard::writeOperatorProfiles(profiles)); }
  void owns(const std::string& name, const std::string& powerup) {
    const std::string old = file("powerup-inventory.tsv");
    world.write(".frobbits-evaluation/powerup-inventory.tsv",
                (old == "<missing>" ? std::string("operator\tpowerup\tcost\tpurchased-at\n") : old) + name + "\t" +
                    powerup + "\t1\t" + kStamp + "\n");
  }
  std::string chosen(const WorkflowStage& stage, const Firm& firm = kFirm) {
    const auto s = selectStageOperator(firm, stage);
    if (!s) return "error: " + s.error();
    return s.value().selectedOperator.operatorName + "/" + s.value().selectedAssignmentKind;
  }
};

TEST(StageOperatorRules, Eligibility) {
  const struct {
    FrobbitOperator candidate;
    Texts capabilities;
    bool eligible;
  } cases[] = {
      {agent("a", Rank::Frobbit, 5, {}, {"veyrin"}, 80), {"verification"}, true},
      {agent("a", Rank::Frobbit, 5, {}, {"veyrin"}, 79), {"verification"}, false},
      {agent("a", Rank::Frobbit, 5, {"verification"}, {}, 1), {"verification"}, true},
      {agent("a", Rank::Frobbit, 5, {}, {"frobbit"}, 50), {"haskell"}, true},
      {agent("a", Rank::Frobbit, 5, {}, {}, 50), {"haskell"}, false},
      {agent("a", Rank::Frobbit, 5, {}, {"pallex"}, 50), {"pallex"}, true},
      {agent("a", Rank::Frobbit, 1, {}, {}, 50), {}, false},
      {agent("a", Rank::Frobbit, 2, {}, {}, 50), {}, true},
      {agent("a", Rank::PreFrobbit, 99, {"haskell", "verification"}, {"frobbit", "veyrin"}, 99), {}, false},
      {agent("a", Rank::Vadire, 9, {"haskell"}, {}, 50), {"haskell", "Haskell"}, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(candidateEligible(stageNeeding(cases[i].capabilities), cases[i].candidate), cases[i].eligible) << i;
  EXPECT_TRUE(operatorHasCapability(agent("a", Rank::Frobbit, 5, {}, {}, 0), "closed-loop"));

  // Rank weight first, then reliability, then the name by code point; stable among equals.
  const auto ordered = orderCandidates({agent("v", Rank::Vadire, 5, {}, {}, 95), agent("b", Rank::Frobbit, 5, {}, {}, 60),
                                        agent("a", Rank::Frobbit, 5, {}, {}, 60), agent("Z", Rank::Frobbit, 5, {}, {}, 60),
                                        agent("c", Rank::Frobbit, 5, {}, {}, 70)});
  Texts names;
  for (const auto& o : ordered) names.push_back(o.operatorName);
  EXPECT_EQ(names, (Texts{"c", "Z", "a", "b", "v"}));
  EXPECT_EQ(missingCapabilityMessage(kFirm, stageNeeding({"haskell", "closed-loop", "verification"})),
            "no eligible member of f meets stage capabilities: haskell,closed-loop,verification");
  EXPECT_EQ(missingCapabilityMessage(kFirm, stageNeeding({})), "no eligible member of f meets stage capabilities: ");
  EXPECT_EQ(attemptCost({"extra-compile-attempt"}), 2);
}

TEST_F(StageOperators, PoolsInOrder) {
  roster({agent("m1", Rank::Vadire, 9, {}, {}, 95), agent("m2", Rank::Frobbit, 9, {}, {}, 60),
          agent("boss", Rank::Vadire, 9, {}, {}, 99), agent("out", Rank::Frobbit, 9, {}, {}, 10),
          agent("pre", Rank::PreFrobbit, 99, {}, {}, 99)});
  EXPECT_EQ(chosen(stageNeeding({})), "m2/firm-member");
  // The manager competes on the same terms as the members.
  EXPECT_EQ(chosen(stageNeeding({}, {"m2"})), "boss/firm-member");
  EXPECT_EQ(chosen(stageNeeding({}, {"m2", "boss"})), "m1/firm-member");
  EXPECT_EQ(chosen(stageNeeding({}, {"m1", "m2", "boss"}, 1, 2)), "m2/firm-member-retry");
  // Attempts spent and no voucher: the no-candidate text.
  EXPECT_EQ(chosen(stageNeeding({}, {"m1", "m2", "boss"}, 2, 2)),
            "error: no eligible member of f meets stage capabilities: ");
  owns("boss", "outsource-voucher");
  EXPECT_EQ(chosen(stageNeeding({}, {"m1", "m2", "boss"}, 2, 2)), "out/governed-subcontract");
  // An outsider who worked on the stage is never a subcontractor.
  EXPECT_EQ(chosen(stageNeeding({}, {"m1", "m2", "boss", "out"}, 2, 2)),
            "error: no eligible member of f meets stage capabilities: ");
  // A roster name without a profile is passed over.
  EXPECT_EQ(chosen(stageNeeding({}), Firm{"g", "ghost", {"m2"}, 0, 0, 0}), "m2/firm-member");
  // A closed-loop stage: nobody who has not passed the foundation exam.
  EXPECT_EQ(chosen(stageNeeding({"closed-loop"})), "error: no eligible member of f meets stage capabilities: closed-loop");
}

TEST_F(StageOperators, RetryLimits) {
  const struct {
    std::int64_t attempts, wallet;
    bool extra;
    std::int64_t limit;
  } cases[] = {{0, 10, false, 2}, {0, 10, true, 3}, {1, 5, true, 3}, {2, 3, false, 3}, {0, 0, false, 1}, {0, -3, true, 1},
               {0, -1, false, 1}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "op" + std::to_string(++n);
    if (c.extra) owns(name, "extra-compile-attempt");
    EXPECT_EQ(stageRetryLimit(agent(name, Rank::Frobbit, c.wallet, {}, {}, 50), c.attempts), c.limit) << n;
  }
}

TEST_F(StageOperators, SubcontractPayment) {
  roster({agent("boss", Rank::Vadire, 12, {}, {}, 90), agent("sub", Rank::Frobbit, 3, {}, {}, 50)});
  const WorkflowSelection subcontract{agent("sub", Rank::Frobbit, 3, {}, {}, 50), "governed-subcontract"};
  for (const char* kind : {"firm-member", "firm-member-retry", "Governed-subcontract", "governed-subcontract "}) {
    EXPECT_EQ(settleSubcontract(kFirm, WorkflowSelection{subcontract.selectedOperator, kind}, "st").value(), 0);
    EXPECT_FALSE(fs::exists(root() / "spend.log"));
  }
  EXPECT_EQ(settleSubcontract(kFirm, subcontract, "st").value(), 12);
  EXPECT_EQ(workboard::agentByNameIO("boss").value().operatorWallet, 0);
  EXPECT_EQ(workboard::agentByNameIO("sub").value().operatorWallet, 15);
  EXPECT_EQ(file("spend.log"), "boss\tworkflow-subcontract:sub\t12\t0\nsub\tworkflow-subcontract-receipt:boss\t-12\t15\n");

  roster({agent("boss", Rank::Vadire, 11, {}, {}, 90), agent("sub", Rank::Frobbit, 3, {}, {}, 50)});
  EXPECT_EQ(settleSubcontract(kFirm, subcontract, "st").error(),
            "subcontract payment blocked: insufficient wallet for workflow-subcontract:st:sub: need 12 have 11");
  EXPECT_EQ(workboard::agentByNameIO("boss").value().operatorWallet, 11);

  // The credit fails: the manager gets the units back, or the message says that failed too.
  roster({agent("boss", Rank::Vadire, 20, {}, {}, 90)});
  const WorkflowSelection ghost{agent("ghost", Rank::Frobbit, 3, {}, {}, 50), "governed-subcontract"};
  EXPECT_EQ(settleSubcontract(kFirm, ghost, "st").error(),
            "subcontract receipt failed and was refunded: operator not found: ghost");
  EXPECT_EQ(workboard::agentByNameIO("boss").value().operatorWallet, 20);
  const WalletChange refundFails = [](std::string_view name, std::int64_t amount,
                                      std::string_view label) -> corvane::Result<FrobbitOperator> {
    if (label.starts_with("workflow-subcontract-refund:")) return corvane::fail("roster unwritable");
    return adjustWallet(name, amount, label);
  };
  EXPECT_EQ(settleSubcontract(kFirm, ghost, "st", refundFails).error(),
            "subcontract receipt failed and refund failed: operator not found: ghost; roster unwritable");
  EXPECT_EQ(workboard::agentByNameIO("boss").value().operatorWallet, 8);
}

}  // namespace
}  // namespace frobbits::workflow
