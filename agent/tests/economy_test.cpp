/*
 * Checks the changes to an operator's wallet, the spend log and the price texts. A change reads
 * the stored profiles under a lock, refuses a result below zero and writes the updated row back.
 * The fixture gives each test its own scratch directory with a configuration file, and the last
 * test leaves that file out.
 */
#include "frobbits/economy.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "corvane/core/files.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits {
namespace {

class Wallets : public ::testing::Test {
 protected:
  // An empty configuration file is enough for the root to be found. The data directory is made
  // here because some tests write into it directly.
  void SetUp() override {
    world_.write("frobbit.config", "");
    world_.mkdir(".frobbits-evaluation");
  }
  void store(std::vector<FrobbitOperator> profiles) { ASSERT_TRUE(workboard::writeOperatorProfiles(profiles).ok()); }
  // A missing file reads as empty text.
  std::string agentsFile() const { return corvane::files::readFile(world_.root() / ".frobbits-evaluation/agents.tsv").valueOr(""); }
  static FrobbitOperator agent(const std::string& name, std::int64_t wallet) {
    // Only the name and the wallet vary, so whole profiles can be compared after a change.
    return {name, Rank::Frobbit, wallet, {"s"}, {"t"}, 50, 1, 2, "ctx"};
  }
  frobbits::testing::ScratchWorld world_;
};

TEST_F(Wallets, ChangesAndRefusals) {
  // "ann" is stored twice with different wallets, and the first row is the one that counts: taking
  // 6 is refused because 5 is there, despite the 99 further down.
  store({agent("ann", 5), agent("neg", -5), agent("ann", 99)});
  const auto before = agentsFile();
  EXPECT_EQ(adjustWallet("ann", -6, "job:x").error(), "insufficient wallet for job:x: need 6 have 5");
  // The result is tested and not the direction: -5 plus 3 is still -2, so even a gift is refused,
  // and the message shows the size of the change.
  EXPECT_EQ(adjustWallet("neg", 3, "gift").error(), "insufficient wallet for gift: need 3 have -5");
  EXPECT_EQ(adjustWallet("Ann", 1, "x").error(), "operator not found: Ann");
  EXPECT_EQ(agentsFile(), before);

  // Spending down to exactly zero is allowed.
  const auto zero = debitOperator("ann", 5, "all");
  ASSERT_TRUE(zero.ok());
  EXPECT_EQ(zero->operatorWallet, 0);
  // Both rows of the name take the updated first one.
  const auto stored = workboard::readOperatorProfiles().value();
  EXPECT_EQ(stored[0], stored[2]);
  EXPECT_EQ(stored[0].operatorWallet, 0);
  EXPECT_EQ(creditOperator("ann", 4, "back")->operatorWallet, 4);
}

TEST_F(Wallets, AnEmptyStoreIsSeededFirst) {
  const auto wrench = adjustWallet("wrench", -2, "compile-attempt:1; deep-worker-budget=2");
  ASSERT_TRUE(wrench.ok()) << wrench.error();
  // The profiles are seeded before the change is applied; "wrench" starts with 42, and 42 less 2
  // leaves 40.
  EXPECT_EQ(wrench->operatorWallet, 40);
  EXPECT_EQ(adjustWallet("stranger", 1, "x").error(), "operator not found: stranger");
  // The refused name was not added to the seeded profiles.
  EXPECT_EQ(workboard::readOperatorProfiles().value().size(), 6u);
}

TEST_F(Wallets, SpendLogLinesAndPrices) {
  // Each call appends one line with four tab-separated fields, and numbers keep their sign. No
  // profiles were stored here, so the log does not depend on the operator being known.
  ASSERT_TRUE(appendSpendLog("ann", "compile-attempt:1; deep-worker-budget=2", 2, 0).ok());
  ASSERT_TRUE(appendSpendLog("bob", "workflow-subcontract-receipt:w", -12, 30).ok());
  EXPECT_EQ(corvane::files::readFile(world_.root() / ".frobbits-evaluation/spend.log").value(),
            "ann\tcompile-attempt:1; deep-worker-budget=2\t2\t0\nbob\tworkflow-subcontract-receipt:w\t-12\t30\n");
  EXPECT_EQ(spendPrice(SpendKind::SpendCompileAttempt), 2);
  EXPECT_EQ(spendPrice(SpendKind::SpendOutsourceSubjob), 12);
  EXPECT_EQ(economyPricesText(),
            "economy-prices:\n  mirelant-turn: free (Quarn call allocation controls throughput)\n  compile-attempt: 2\n"
            "  deep-ring-turn: free (composed Mirelant intelligence)\n  outsource-subjob: 12\n"
            "  scrapheap-turn: 1 (subsidised research overhead)\n  powerups: see frobbits powerups (variable cost)\n");
}

TEST_F(Wallets, AChangeMadeWhileTheStoreIsLockedIsKept) {
  store({agent("ann", 5)});
  const auto path = world_.root() / ".frobbits-evaluation/agents.tsv";
  std::optional<corvane::Result<FrobbitOperator>> paid;
  std::thread debit;
  {
    // Another command holds the store and adds a profile meanwhile; the debit waits for it and
    // must build on what it left, not on what stood there before.
    auto lock = corvane::files::FileLock::acquire(path);
    ASSERT_TRUE(lock.ok());
    debit = std::thread([&] { paid = debitOperator("ann", 2, "job:x"); });
    // Gives the debit time to reach the lock. If the thread starts later than that the test still
    // passes, but it no longer shows the waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The new content is written beside the store and renamed over it, so the path never holds a
    // half-written file. The stream is a temporary and is closed at the end of its statement,
    // before the rename.
    const auto next = path.string() + ".next";
    std::ofstream(next) << workboard::renderOperatorProfilesText({agent("ann", 5), agent("bob", 9)});
    std::filesystem::rename(next, path);
  }
  // The join has to come after the block that holds the lock, or both sides would wait for each
  // other. Only then may "paid" be read.
  debit.join();
  ASSERT_TRUE(paid && paid->ok());
  // The debit gives 5 less 2, and "bob" is still there; had it used profiles read before the lock,
  // his row would be lost.
  EXPECT_EQ(workboard::readOperatorProfiles().value(),
            (std::vector<FrobbitOperator>{agent("ann", 3), agent("bob", 9)}));
}

TEST(WalletsWithoutConfiguration, TheSearchTextPassesOn) {
  frobbits::testing::ScratchWorld world;
  // The search error is passed on unchanged, and neither call leaves a file or directory behind.
  EXPECT_EQ(adjustWallet("ann", 1, "x").error(), "frobbit.config not found near executable or working directory");
  EXPECT_EQ(appendSpendLog("ann", "x", 1, 1).error(), "frobbit.config not found near executable or working directory");
  EXPECT_TRUE(std::filesystem::is_empty(world.root()));
}

}  // namespace
}  // namespace frobbits
