// The powerup shop end to end: the listing through both programs, a purchase on a fresh root
// with what it leaves in the three stores, and eight purchases of one powerup started at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "corvane/core/files.hpp"
#include "frobbits/powerups.hpp"
#include "harness.hpp"
#include "lock_waiters.hpp"

namespace corvane::e2e {
namespace {

// The wallet column (the third) of an agent's row in agents.tsv.
std::string walletOf(const World& world, const std::string& name) {
  std::istringstream rows(world.read(".frobbits-evaluation/agents.tsv"));
  for (std::string row; std::getline(rows, row);) {
    // The tab belongs to the match, so a name that merely begins with the wanted one is passed
    // over.
    if (!row.starts_with(name + "\t")) continue;
    std::istringstream fields(row);
    std::string field;
    // Each read overwrites field, so after three reads it holds the third column.
    for (int i = 0; i < 3; ++i) std::getline(fields, field, '\t');
    return field;
  }
  // No row gives an empty string, which equals none of the expected amounts, so a missing agent
  // fails the test.
  return "";
}

// No configuration is written here on purpose: the listing and the refusal of an unknown powerup
// must both work without one and must not create the evaluation directory.
TEST(PowerupShop, ListingNeedsNoConfiguration) {
  World world;
  const auto agent = world.run("corvane-agent", {"powerups"});
  EXPECT_EQ(agent.out, frobbits::powerupsText() + "\n");
  EXPECT_EQ(agent.status, 0);
  EXPECT_EQ(world.run("frobbits", {"powerups", "x"}).out, frobbits::powerupsText() + "\n");
  // Powerup names are matched with their case, so "Lucky-Mug" is unknown although "lucky-mug" is
  // on sale.
  EXPECT_EQ(world.run("corvane-agent", {"buy-powerup", "wrench", "Lucky-Mug"}).out,
            "buy-powerup: unknown powerup: Lucky-Mug\n");
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation"));
}

TEST(PowerupShop, APurchaseOnAFreshRoot) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  const auto bought = world.run("corvane-agent", {"buy-powerup", "wrench", "lucky-mug"});
  EXPECT_EQ(bought.out,
            "buy-powerup: ok\noperator: wrench\npowerup: lucky-mug\ncost: 6\nwallet: 36\ngimmick: yes\n"
            "effect: No measurable effect; tests whether agents overpay for superstition.\n\n");
  // A fresh agent starts with 42, as the refund test below confirms, and the mug costs 6: 42 - 6 =
  // 36.
  EXPECT_EQ(walletOf(world, "wrench"), "36");
  const auto inventory = world.read(".frobbits-evaluation/powerup-inventory.tsv");
  // The purchase time differs from run to run, so only the "20" that begins its year is compared.
  EXPECT_TRUE(inventory.starts_with("operator\tpowerup\tcost\tpurchased-at\nwrench\tlucky-mug\t6\t20")) << inventory;
  // Two line feeds: the header and one purchase.
  EXPECT_EQ(std::count(inventory.begin(), inventory.end(), '\n'), 2);
  // The last two columns are the cost and the wallet after paying it.
  EXPECT_EQ(world.read(".frobbits-evaluation/spend.log"), "wrench\tbuy-powerup:lucky-mug\t6\t36\n");
  EXPECT_EQ(world.run("frobbits", {"powerup-inventory", "wrench"}).out,
            "powerup-inventory:\noperator: wrench\nowned: lucky-mug\n\n");

  // The ownership refusal must come before any charge; the empty list of written files shows that
  // no store was touched.
  const auto again = world.run("corvane-agent", {"buy-powerup", "wrench", "lucky-mug"});
  EXPECT_EQ(again.out, "buy-powerup: already owned: lucky-mug\n");
  EXPECT_TRUE(again.written.empty());
  EXPECT_TRUE(world.run("frobbits", {"buy-powerup", "wrench", "header-location-scout"})
                  .out.find("\ngimmick: no\n") != std::string::npos);
  EXPECT_EQ(world.run("corvane-agent", {"buy-powerup", "nobody", "lucky-mug"}).out,
            "buy-powerup: operator not found: nobody\n");
}

TEST(PowerupShop, EightPurchasesAtOnceChargeOnce) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  ASSERT_EQ(world.run("corvane-agent", {"buy-powerup", "wrench", "lucky-mug"}).status, 0);  // seeds the roster
  const fs::path agents = world.evaluationRoot() / "agents.tsv";
  const fs::path inventory = world.evaluationRoot() / "powerup-inventory.tsv";
  // Sized before the threads start, because each thread keeps a reference to its own element and
  // growing the vector could move them.
  std::vector<RunResult> results(8);
  std::vector<std::thread> runs;
  {
    // The roster stays locked until all eight purchases are waiting for a lock, so every one of
    // them has made its holdings test by then unless the inventory's lock keeps it out.
    auto roster = files::FileLock::acquire(agents);
    // Checked before any thread exists: a failed ASSERT returns, and destroying threads that are
    // still joinable would end the program.
    ASSERT_TRUE(roster.ok());
    for (auto& r : results)
      runs.emplace_back([&world, &r] { r = world.run("corvane-agent", {"buy-powerup", "wrench", "rubber-duck"}); });
    // Waiters on either lock count, since a purchase may be held at the roster or at the
    // inventory. Leaving this block then releases the roster; joining inside it would wait
    // forever, as the purchases need that lock.
    corvane::testing::awaitLockWaiters({agents.string() + ".lock", inventory.string() + ".lock"}, 8);
  }
  for (auto& t : runs) t.join();
  int ok = 0, owned = 0;
  for (const auto& r : results) {
    if (r.out.starts_with("buy-powerup: ok\n")) ++ok;
    if (r.out == "buy-powerup: already owned: rubber-duck\n") ++owned;
  }
  // One purchase wins and the other seven must see its inventory row. A holdings test made outside
  // the lock and not repeated would let several of them pay.
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(owned, 7);
  // Two charges in all: 42 - 6 for the mug - 5 for the duck = 31.
  EXPECT_EQ(walletOf(world, "wrench"), "31");
  EXPECT_EQ(world.read(".frobbits-evaluation/spend.log"),
            "wrench\tbuy-powerup:lucky-mug\t6\t36\nwrench\tbuy-powerup:rubber-duck\t5\t31\n");
  const auto rows = world.read(".frobbits-evaluation/powerup-inventory.tsv");
  // Three line feeds: the header, the mug and a single duck.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3) << rows;
}

TEST(PowerupShop, ARecordThatCannotBeWrittenRefundsTheWallet) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  // A directory in the place of the inventory file makes the write fail after the wallet has been
  // charged.
  fs::create_directories(world.evaluationRoot() / "powerup-inventory.tsv");
  const auto r = world.run("corvane-agent", {"buy-powerup", "wrench", "lucky-mug"});
  EXPECT_TRUE(r.out.starts_with("buy-powerup: inventory write failed; wallet refunded\nerror: "
                                "powerup inventory not recorded: "))
      << r.out;
  // The 6 is back in the wallet, and the missing spend.log shows that a refunded purchase is not
  // logged as spending.
  EXPECT_EQ(walletOf(world, "wrench"), "42");
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation/spend.log"));
}

}  // namespace
}  // namespace corvane::e2e
