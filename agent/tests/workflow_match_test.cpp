/*
 * Checks who may take a stage and who is picked. Eligibility joins rank, wallet, the words a stage
 * asks for and a gate that is consulted for "closed-loop". Selection then goes through pools in a
 * fixed order: firm members who have not tried the stage, members again while attempts remain, and
 * last an outsider if a voucher is held. The tests replace the gate with one that counts its
 * questions, because when it is asked is part of the behaviour they pin.
 */
#include "frobbits/workflow/match.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "evaluation_root_test_base.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::workflow {
namespace {

using Texts = std::vector<std::string>;

// The defaults describe an operator who passes the checks apart from the gate, so a test names
// only the value it wants to vary.
FrobbitOperator op(std::string name, Rank rank = Rank::Frobbit, std::int64_t reliability = 50,
                   std::int64_t wallet = 10, Texts skills = {"haskell", "verification"}, Texts tools = {}) {
  return {std::move(name), rank, wallet, std::move(skills), std::move(tools), reliability, 0, 0, ""};
}

WorkflowStage stage(Texts capabilities, Texts attempted = {}, std::int64_t count = 0, std::int64_t max = 2) {
  WorkflowStage s;
  s.stageId = "s1";
  s.stageCapabilities = std::move(capabilities);
  s.stageAttemptedOperators = std::move(attempted);
  s.stageAttemptCount = count;
  s.stageMaxAttempts = max;
  return s;
}

const Texts kFull = {"haskell", "closed-loop", "verification"};
// The second field is an operator who belongs to the firm's pools as well, although the member
// list holds only "ann" and "bob".
const Firm kFirm{"ledger-and-sons", "boss", {"ann", "bob"}, 0, 0, 0};

// A gate that admits the listed names and counts who it was asked about.
struct CountingGate {
  Texts admitted;
  std::map<std::string, int> asked;
  // The returned function keeps a pointer to this object, so the object must outlive it and must
  // not be moved. In return, a test can read or clear the counts while the function is in use.
  ClosedLoopGate fn() {
    return [this](const std::string& name) -> corvane::Result<void> {
      ++asked[name];
      for (const auto& a : admitted)
        if (a == name) return {};
      return corvane::fail("operator " + name + " has not passed veyrin-closed-loop-foundation");
    };
  }
};

TEST(StageEligibility, Table) {
  struct Case {
    const char* what;
    FrobbitOperator candidate;
    Texts capabilities;
    bool admittedByGate;
    bool eligible;
  };
  // The rows sit on both sides of each limit. "verification" is met by the skill at any
  // reliability, or by the "veyrin" tool from 80 upwards, so 79 fails. "haskell" is met by the
  // skill or by the "frobbit" tool, and "haskell-ish" is not taken for it. For "closed-loop" the
  // gate alone decides, whatever the skills say. A wallet must hold at least 2, and PreFrobbit is
  // refused even with everything else in place.
  const std::vector<Case> cases = {
      {"veyrin tool at 80", op("a", Rank::Frobbit, 80, 10, {}, {"veyrin"}), {"verification"}, true, true},
      {"veyrin tool at 79", op("a", Rank::Frobbit, 79, 10, {}, {"veyrin"}), {"verification"}, true, false},
      {"verification skill at 0", op("a", Rank::Frobbit, 0, 10, {"verification"}), {"verification"}, true, true},
      {"frobbit tool for haskell", op("a", Rank::Frobbit, 50, 10, {}, {"frobbit"}), {"haskell"}, true, true},
      {"haskell missing", op("a", Rank::Frobbit, 50, 10, {"rust"}, {"haskell-ish"}), {"haskell"}, true, false},
      {"other word as a tool", op("a", Rank::Vadire, 50, 10, {}, {"docs"}), {"docs"}, true, true},
      {"closed-loop skill, gate refuses", op("a", Rank::Frobbit, 50, 10, {"closed-loop", "haskell"}), {"closed-loop"},
       false, false},
      {"no closed-loop word, gate admits", op("a", Rank::Frobbit, 50, 10, {}), {"closed-loop"}, true, true},
      {"wallet 1", op("a", Rank::Frobbit, 50, 1), {}, true, false},
      {"wallet 2", op("a", Rank::Frobbit, 50, 2), {}, true, true},
      {"PreFrobbit with everything", op("a", Rank::PreFrobbit, 100, 1000, kFull, {"frobbit", "veyrin"}), kFull, true,
       false},
  };
  for (const auto& c : cases) {
    CountingGate gate{c.admittedByGate ? Texts{"a"} : Texts{}, {}};
    EXPECT_EQ(candidateEligible(stage(c.capabilities), c.candidate, gate.fn()), c.eligible) << c.what;
    // The gate is asked at most once per check, and only when the stage wants "closed-loop". Rank
    // is settled first, so a PreFrobbit never reaches it.
    const bool closedLoop = std::find(c.capabilities.begin(), c.capabilities.end(), "closed-loop") != c.capabilities.end();
    EXPECT_EQ(gate.asked["a"], closedLoop && c.candidate.operatorRank != Rank::PreFrobbit ? 1 : 0) << c.what;
  }
}

TEST(StageEligibility, OrderAndMessage) {
  // Rank comes before reliability, so the Vadire of 95 ends up last. Equal reliability falls back
  // to a byte-wise comparison of names: "Zoe" before "amy", and the accented name after "zed". The
  // two "zed" entries compare equal and keep their input order, which the wallets 10 and 99 make
  // visible.
  const auto ordered = orderCandidates({op("vadire", Rank::Vadire, 95), op("zed", Rank::Frobbit, 60),
                                        op("amy", Rank::Frobbit, 60), op("Zoe", Rank::Frobbit, 60),
                                        op("zed", Rank::Frobbit, 60, 99), op("\xc3\xa9mile", Rank::Frobbit, 60)});
  Texts names;
  for (const auto& o : ordered) names.push_back(o.operatorName + std::to_string(o.operatorWallet));
  EXPECT_EQ(names, (Texts{"Zoe10", "amy10", "zed10", "zed99", "\xc3\xa9mile10", "vadire10"}));
  EXPECT_EQ(compareCandidate(op("x"), op("x")), 0);
  EXPECT_EQ(compareCandidate(op("ab"), op("abc")), -1);
  EXPECT_EQ(missingCapabilityMessage(kFirm, stage(kFull)),
            "no eligible member of ledger-and-sons meets stage capabilities: haskell,closed-loop,verification");
  EXPECT_EQ(missingCapabilityMessage(kFirm, stage({})), "no eligible member of ledger-and-sons meets stage capabilities: ");
  EXPECT_EQ(attemptCost({"extra-compile-attempt"}), 2);
}

class Selection : public frobbits::testing::EvaluationRootTest {
 protected:
  void profiles(const std::vector<FrobbitOperator>& all) { ASSERT_TRUE(workboard::writeOperatorProfiles(all)); }
  void powerups(const std::string& rows) {
    // The inventory is a tab-separated ledger with a header line, and the rows that a test passes
    // in have to bring their own tabs and line feed.
    world.write(".frobbits-evaluation/powerup-inventory.tsv", "operator\tpowerup\tcost\tpurchased-at\n" + rows);
  }
  CountingGate everyone{{"boss", "ann", "bob", "out", "out2", "zz"}, {}};
};

TEST_F(Selection, FirmPoolsThenSubcontract) {
  profiles({op("boss", Rank::Vadire, 95), op("ann", Rank::Frobbit, 90), op("bob", Rank::Frobbit, 60),
            op("out", Rank::Frobbit, 99), op("pre", Rank::PreFrobbit, 100, 100, kFull)});
  auto gate = everyone.fn();
  // A Frobbit of 60 beats a Vadire of 95; the attempted, more reliable member is passed over.
  auto pick = selectStageOperator(kFirm, stage(kFull, {"ann"}), gate);
  ASSERT_TRUE(pick) << pick.error();
  EXPECT_EQ(pick.value().selectedOperator.operatorName, "bob");
  EXPECT_EQ(pick.value().selectedAssignmentKind, "firm-member");
  EXPECT_EQ(everyone.asked["pre"], 0);

  // Everyone of the firm attempted: the best of them again while attempts remain.
  everyone.asked.clear();
  // One attempt of two is used, so the retry pool is open. It ranks by the usual order, and "ann"
  // with 90 beats "bob" with 60.
  pick = selectStageOperator(kFirm, stage(kFull, {"ann", "bob", "boss"}, 1, 2), gate);
  EXPECT_EQ(pick.value().selectedOperator.operatorName, "ann");
  EXPECT_EQ(pick.value().selectedAssignmentKind, "firm-member-retry");
  EXPECT_EQ(everyone.asked["ann"], 1);  // skipped unexamined by the first pool, asked by the retry pool

  // No attempts left and no voucher: the no-candidate text.
  EXPECT_EQ(selectStageOperator(kFirm, stage(kFull, {"ann", "bob", "boss"}, 2, 2), gate).error(),
            "no eligible member of ledger-and-sons meets stage capabilities: haskell,closed-loop,verification");

  // With the voucher an outsider takes it, but never one who attempted the stage.
  powerups("boss\toutsource-voucher\t12\tt\n");
  pick = selectStageOperator(kFirm, stage(kFull, {"ann", "bob", "boss"}, 2, 2), gate);
  EXPECT_EQ(pick.value().selectedOperator.operatorName, "out");
  EXPECT_EQ(pick.value().selectedAssignmentKind, "governed-subcontract");
  // Once "out" has tried the stage too, the only outsider left is "pre", whose rank is refused, so
  // the selection fails.
  EXPECT_FALSE(selectStageOperator(kFirm, stage(kFull, {"ann", "bob", "boss", "out"}, 2, 2), gate));
}

TEST_F(Selection, GateAskedPerExaminedCandidate) {
  // The gate is asked even about members whose wallet is too small, so a low wallet does not save
  // the question. "zz" could take the stage but is not a member of the firm.
  profiles({op("boss", Rank::Vadire, 95, 1), op("ann", Rank::Frobbit, 90, 1), op("zz", Rank::Frobbit, 90)});
  // Wallets of 1 only: both firm pools are empty, and each member was asked once per pool.
  EXPECT_EQ(selectStageOperator(kFirm, stage(kFull), everyone.fn()).error(),
            "no eligible member of ledger-and-sons meets stage capabilities: haskell,closed-loop,verification");
  EXPECT_EQ(everyone.asked["boss"], 2);
  EXPECT_EQ(everyone.asked["ann"], 2);
  EXPECT_EQ(everyone.asked["zz"], 0);  // the subcontract step ends at the missing voucher
}

TEST_F(Selection, RetryLimitTable) {
  powerups("rich\textra-compile-attempt\t8\tt\n");
  struct Case {
    std::int64_t count, wallet;
    bool extra;
    std::int64_t limit;
  };
  // The rows fit the attempts already made plus the smaller of a cap and wallet / 2 rounded down,
  // where the cap is 2, or 3 with the extra attempt. {1, 5, true} gives 1 + 2 = 3 and {4, 7, true}
  // gives 4 + 3 = 7. With no attempts made, an empty or negative wallet still gives 1.
  for (const auto& c : std::vector<Case>{{0, 10, false, 2}, {0, 10, true, 3}, {1, 5, true, 3}, {2, 3, false, 3},
                                         {0, 0, false, 1}, {0, -3, true, 1}, {0, -1, false, 1}, {4, 7, true, 7}}) {
    // The inventory is matched by operator name, so choosing "rich" or "poor" is what switches the
    // extra attempt on or off.
    const auto who = op(c.extra ? "rich" : "poor", Rank::Frobbit, 50, c.wallet);
    EXPECT_EQ(stageRetryLimit(who, c.count), c.limit) << c.count << " " << c.wallet << " " << c.extra;
  }
}

}  // namespace
}  // namespace frobbits::workflow
