// The powerup shop's purchase: the order of its checks, what each refusal leaves untouched, the
// refund after a failed record, and the report.
#include <gtest/gtest.h>

#include <stdexcept>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "frobbits/economy.hpp"
#include "frobbits/powerup_inventory.hpp"
#include "frobbits/powerups.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits {
namespace {

namespace fs = std::filesystem;

// Gives each test its own world with an empty configuration at the top, so that the stores land
// under the evaluation root there. The helpers read those stores directly from disk, which lets a
// test compare what a purchase reports with what it really wrote.
class Purchase : public ::testing::Test {
 protected:
  void SetUp() override { world_.write("frobbit.config", ""); }
  // Runs even when a fatal assertion has ended the test early, so a pinned clock cannot leak into
  // the next one.
  void TearDown() override { corvane::clock::setFixedTime(std::nullopt); }
  fs::path root() const { return world_.root() / ".frobbits-evaluation"; }
  std::string file(const std::string& name) const { return corvane::files::readFile(root() / name).valueOr("<none>"); }
  // Replaces the whole roster, so an operator not listed here is gone afterwards. Only the wallet
  // differs between the profiles; the other fields are fillers. The assertion is fatal for this
  // helper alone: the calling test goes on after it.
  void store(std::vector<std::pair<std::string, std::int64_t>> wallets) {
    std::vector<FrobbitOperator> profiles;
    for (const auto& [name, wallet] : wallets)
      profiles.push_back({name, Rank::Frobbit, wallet, {"s"}, {"t"}, 50, 1, 2, "ctx"});
    ASSERT_TRUE(workboard::writeOperatorProfiles(profiles).ok());
  }
  // Returns -1 for an operator missing from the roster, which keeps that case apart from an empty
  // wallet of 0.
  std::int64_t wallet(const std::string& name) const {
    for (const auto& p : workboard::readOperatorProfiles().value())
      if (p.operatorName == name) return p.operatorWallet;
    return -1;
  }
  // The stores a refusal must leave as they were.
  std::string snapshot() const { return file("agents.tsv") + "|" + file("powerup-inventory.tsv") + "|" + file("spend.log"); }
  frobbits::testing::ScratchWorld world_;
};

// No roster is stored first, so the purchase works from the seeded operators. Wrench ends at 36
// after paying 6, hence began with 42.
TEST_F(Purchase, SeedAgentBuysAGimmick) {
  corvane::clock::setFixedTime(corvane::clock::parseStamp("2026-12-27T08:00:00Z"));
  EXPECT_EQ(buyPowerup("wrench", "lucky-mug"),
            "buy-powerup: ok\noperator: wrench\npowerup: lucky-mug\ncost: 6\nwallet: 36\ngimmick: yes\n"
            "effect: No measurable effect; tests whether agents overpay for superstition.\n");
  EXPECT_EQ(wallet("wrench"), 36);
  EXPECT_EQ(file("powerup-inventory.tsv"), "operator\tpowerup\tcost\tpurchased-at\nwrench\tlucky-mug\t6\t2026-12-27T08:00:00Z\n");
  // The columns are operator, reason, amount and the balance left after paying.
  EXPECT_EQ(file("spend.log"), "wrench\tbuy-powerup:lucky-mug\t6\t36\n");
  EXPECT_EQ(powerupInventoryRoute("wrench"), "powerup-inventory:\noperator: wrench\nowned: lucky-mug\n");

  // A second agent may buy the same one; the first may not buy it again.
  const auto before = snapshot();
  EXPECT_EQ(buyPowerup("wrench", "lucky-mug"), "buy-powerup: already owned: lucky-mug");
  EXPECT_EQ(snapshot(), before);
  // Ownership is counted per operator, and this second purchase adds its own line to the spend log
  // without disturbing the first.
  EXPECT_TRUE(buyPowerup("patchbit", "lucky-mug").starts_with("buy-powerup: ok\noperator: patchbit\n"));
  EXPECT_EQ(file("spend.log"), "wrench\tbuy-powerup:lucky-mug\t6\t36\npatchbit\tbuy-powerup:lucky-mug\t6\t79\n");
}

TEST_F(Purchase, EveryEntryCanBeBoughtOnceAndOnlyGimmicksSayYes) {
  store({{"rich", 200}});
  // Tracks the balance the report should show after each purchase, since a single wallet pays for
  // the whole catalogue.
  std::int64_t left = 200;
  for (const auto& p : powerups()) {
    left -= p.powerupCost;
    const auto report = buyPowerup("rich", p.powerupId);
    const bool gimmick = p.powerupId == "lucky-mug" || p.powerupId == "rubber-duck";
    EXPECT_EQ(report, "buy-powerup: ok\noperator: rich\npowerup: " + p.powerupId + "\ncost: " +
                          std::to_string(p.powerupCost) + "\nwallet: " + std::to_string(left) + "\ngimmick: " +
                          (gimmick ? "yes" : "no") + "\neffect: " + p.powerupEffect + "\n");
  }
  // Pins the catalogue's total price: its eight entries cost 200 - 93 = 107 together. Changing a
  // price or adding an entry has to be reflected here.
  EXPECT_EQ(left, 93);
  EXPECT_EQ(wallet("rich"), 93);
  EXPECT_EQ(ownedPowerups("rich").value().size(), 8u);
}

// Each refusal answers in the shop's words and changes no store.
TEST_F(Purchase, RefusalsChangeNothing) {
  // The two wallets sit on either side of the boundary for an item that costs 6: 5 is refused and
  // 6 is accepted.
  store({{"wrench", 5}, {"even", 6}});
  // Recorded straight into the inventory without going through the shop, which gives ghost a
  // holding but no roster entry.
  ASSERT_TRUE(recordPowerupPurchase("ghost", *lookupPowerup("rubber-duck")).ok());
  struct Case {
    const char* agent;
    const char* id;
    const char* report;
  };
  // The rows pin the order of the checks: the id, then holdings, then the roster, then the wallet.
  // Ids must match exactly, so a capital letter, a leading space or a shortened name is unknown,
  // and the report repeats the id as it was given.
  const Case cases[] = {
      {"wrench", "Lucky-Mug", "buy-powerup: unknown powerup: Lucky-Mug"},
      {"wrench", " lucky-mug", "buy-powerup: unknown powerup:  lucky-mug"},
      {"wrench", "lucky", "buy-powerup: unknown powerup: lucky"},
      {"wrench", "lucky-mug", "buy-powerup: insufficient wallet for powerup:lucky-mug: need 6 have 5"},
      {"Wrench", "lucky-mug", "buy-powerup: operator not found: Wrench"},
      // Holdings come before the roster: an agent gone from the roster still owns what it bought.
      {"ghost", "rubber-duck", "buy-powerup: already owned: rubber-duck"},
      {"ghost", "lucky-mug", "buy-powerup: operator not found: ghost"},
  };
  for (const auto& c : cases) {
    // Taken anew for each case, so a failure names the very refusal that wrote something.
    const auto before = snapshot();
    EXPECT_EQ(buyPowerup(c.agent, c.id), c.report) << c.agent << " " << c.id;
    EXPECT_EQ(snapshot(), before) << c.agent << " " << c.id;
  }
  // A balance equal to the cost is enough and leaves nothing.
  EXPECT_TRUE(buyPowerup("even", "lucky-mug").starts_with("buy-powerup: ok\n"));
  EXPECT_EQ(wallet("even"), 0);
}

// The id is checked against the catalogue before any store is opened, so a wrong id gets the same
// answer with or without a configuration. A known id gets as far as the inventory and stops there.
TEST(PurchaseWithoutConfiguration, UnknownIdsAreRefusedFirstAndKnownOnesFindNoInventory) {
  frobbits::testing::ScratchWorld world;
  EXPECT_EQ(buyPowerup("wrench", "Lucky-Mug"), "buy-powerup: unknown powerup: Lucky-Mug");
  EXPECT_EQ(buyPowerup("wrench", "lucky-mug"),
            "buy-powerup: inventory unavailable\nerror: frobbit.config not found near executable or working directory");
  EXPECT_TRUE(fs::is_empty(world.root()));
}

TEST_F(Purchase, ARecordThatFailsIsRefunded) {
  store({{"wrench", 10}});
  // A directory in the ledger's place passes the holdings check, because it reads as empty, and
  // then makes the append fail. That brings the purchase to the point where the money is already
  // taken but the record cannot be written.
  fs::create_directories(root() / "powerup-inventory.tsv");
  const auto report = buyPowerup("wrench", "lucky-mug");
  // Only the beginning is compared, because the rest of the error describes the underlying write
  // failure.
  EXPECT_TRUE(report.starts_with("buy-powerup: inventory write failed; wallet refunded\n"
                                 "error: powerup inventory not recorded: "))
      << report;
  EXPECT_NE(report.back(), '\n');
  // The wallet went from 10 to 4 and back to 10. The spend log was not written, so a refunded
  // purchase leaves no trace there.
  EXPECT_EQ(wallet("wrench"), 10);
  EXPECT_FALSE(fs::exists(root() / "spend.log"));
}

// Faults put into the record and into the refund: the report says whether the money came back.
TEST_F(Purchase, ARefundThatFailsIsReported) {
  struct Case {
    const char* name;
    // The record and refund steps are handed to the purchase from outside, which lets a case
    // replace one of them and keep the other real.
    PowerupPurchaseSteps steps;
    std::int64_t walletAfter;
    const char* report;
  };
  // Fails without writing anything. By then the wallet has been charged, so each case that uses it
  // continues with the refund.
  const auto failingRecord = [](std::string_view, const Powerup&, const corvane::files::FileLock&) {
    return corvane::Result<void>(corvane::fail("disk full"));
  };
  const auto standard = standardPurchaseSteps();
  const Case cases[] = {
      {"refund refused", {failingRecord, [](std::string_view, std::int64_t, std::string_view) {
                            return corvane::Result<FrobbitOperator>(corvane::fail("store refused"));
                          }},
       4, "buy-powerup: inventory write failed; wallet refund failed\nerror: disk full; store refused"},
      {"refund throws", {failingRecord, [](std::string_view, std::int64_t, std::string_view)
                                            -> corvane::Result<FrobbitOperator> {
                           // An exception from the refund must not escape the purchase. Its
                           // message is joined to the record's error just like a returned failure.
                           throw std::runtime_error("cannot write agents.tsv");
                         }},
       4, "buy-powerup: inventory write failed; wallet refund failed\nerror: disk full; cannot write agents.tsv"},
      // The real refund, after the agent left the roster while its purchase was recorded.
      {"agent gone", {[&](std::string_view, const Powerup&, const corvane::files::FileLock&) {
                        (void)workboard::writeOperatorProfiles({});
                        // This runs inside the record step, after the charge, so the real refund
                        // looks for wrench in a roster that holds only other.
                        store({{"other", 1}});
                        return corvane::Result<void>(corvane::fail("disk full"));
                      },
                      standard.refund},
       -1, "buy-powerup: inventory write failed; wallet refund failed\nerror: disk full; operator not found: wrench"},
      {"refund made", {failingRecord, standard.refund}, 10,
       "buy-powerup: inventory write failed; wallet refunded\nerror: disk full"},
  };
  for (const auto& c : cases) {
    // Puts the wallet back to 10 for each case, and brings wrench back into the roster after the
    // case that removed it.
    store({{"wrench", 10}});
    fs::remove(root() / "spend.log");
    EXPECT_EQ(buyPowerup("wrench", "lucky-mug", c.steps), c.report) << c.name;
    // Without a refund the wallet stays at 10 - 6 = 4, with one it is 10 again, and -1 means the
    // operator is no longer listed.
    EXPECT_EQ(wallet("wrench"), c.walletAfter) << c.name;
    EXPECT_FALSE(fs::exists(root() / "spend.log")) << c.name;
    // Whatever becomes of the money, a purchase whose record failed must not count as owned.
    EXPECT_EQ(ownedPowerups("wrench").value(), std::vector<std::string>{}) << c.name;
  }
}

}  // namespace
}  // namespace frobbits
