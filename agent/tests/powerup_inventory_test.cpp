/*
 * Checks the tab-separated ledger of bought powerups: appending purchases, reading back one
 * operator's holdings and rendering them as a report. Holdings are not stored separately but
 * derived from the ledger rows at each read, so the reading rule decides what an operator owns. A
 * missing configuration shows up as text in the report.
 */
#include "frobbits/powerup_inventory.hpp"

#include <gtest/gtest.h>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "scratch_world.hpp"

namespace frobbits {
namespace {

using Ids = std::vector<std::string>;

TEST(PowerupInventory, PurchasesReadBackInOrder) {
  frobbits::testing::ScratchWorld world;
  world.write("frobbit.config", "");
  // Before the first purchase the report has no owned lines, and asking for it creates nothing on
  // disk.
  EXPECT_EQ(powerupInventoryRoute("wrench"), "powerup-inventory:\noperator: wrench\n");
  EXPECT_FALSE(std::filesystem::exists(world.root() / ".frobbits-evaluation"));

  // The purchase time goes into each row, so the clock is pinned to make the file comparable byte
  // for byte. The setting is shared by the process and must be cleared again for later tests.
  corvane::clock::setFixedTime(corvane::clock::parseStamp("2025-03-07T14:05:09Z"));
  ASSERT_TRUE(recordPowerupPurchase("wrench", Powerup{"deep-ring-boost", "t", 9, "k", "e", false}).ok());
  ASSERT_TRUE(recordPowerupPurchase("wrench", Powerup{"extra-compile-attempt", "t", 5, "k", "e", false}).ok());
  corvane::clock::setFixedTime(std::nullopt);
  const auto ledger = world.root() / ".frobbits-evaluation/powerup-inventory.tsv";
  EXPECT_EQ(corvane::files::readFile(ledger).value(),
            "operator\tpowerup\tcost\tpurchased-at\nwrench\tdeep-ring-boost\t9\t2025-03-07T14:05:09Z\n"
            "wrench\textra-compile-attempt\t5\t2025-03-07T14:05:09Z\n");
  EXPECT_EQ(ownedPowerups("wrench").value(), (Ids{"deep-ring-boost", "extra-compile-attempt"}));
  EXPECT_TRUE(hasPowerup("wrench", "deep-ring-boost").value());
  // Operator names are matched exactly, including case.
  EXPECT_FALSE(hasPowerup("Wrench", "deep-ring-boost").value());
}

TEST(PowerupInventory, ReadingRule) {
  frobbits::testing::ScratchWorld world;
  world.write("frobbit.config", "");
  // Traced for wrench: "wrench\r" has no second field and is skipped, "wrench\t" owns an empty id,
  // both "a" rows count despite the extra fields, and "b" counts without a final line feed. That
  // gives "", a, a, b.
  world.write(".frobbits-evaluation/powerup-inventory.tsv",
              "operator\tpowerup\tcost\tpurchased-at\r\n\nwrench\r\nwrench\t\n operator\tx\noperator\ty\n"
              "wrench\ta\nwrench\ta\t1\t2\t3\tmore\n Wrench\tz\nwrench\tb");
  EXPECT_EQ(ownedPowerups("wrench").value(), (Ids{"", "a", "a", "b"}));
  EXPECT_EQ(ownedPowerups(" operator").value(), Ids{"x"});
  // A row whose first field is exactly "operator" is taken for the header wherever it stands, so
  // an operator of that name owns nothing. With a leading space it is an ordinary name.
  EXPECT_EQ(ownedPowerups("operator").value(), Ids{});
  EXPECT_EQ(powerupInventoryRoute("wrench"),
            "powerup-inventory:\noperator: wrench\nowned: \nowned: a\nowned: a\nowned: b\n");
  EXPECT_EQ(parseRow("only-one-field"), std::nullopt);
}

TEST(PowerupInventory, AnExistingEmptyFileGetsNoHeaderAndADirectoryReadsAsEmpty) {
  frobbits::testing::ScratchWorld world;
  world.write("frobbit.config", "");
  world.write(".frobbits-evaluation/powerup-inventory.tsv", "");
  ASSERT_TRUE(recordPowerupPurchase("ann", Powerup{"p", "t", 1, "k", "e", false}).ok());
  // The header is written when the file is created, not when it is found empty. The time is not
  // pinned here, so only the start of the row is compared.
  EXPECT_TRUE(corvane::files::readFile(world.root() / ".frobbits-evaluation/powerup-inventory.tsv").value().starts_with("ann\tp\t1\t"));
  std::filesystem::remove(world.root() / ".frobbits-evaluation/powerup-inventory.tsv");
  // Reading treats a directory in the ledger's place as no holdings, while recording a purchase
  // there reports failure.
  world.mkdir(".frobbits-evaluation/powerup-inventory.tsv");
  EXPECT_EQ(ownedPowerups("ann").value(), Ids{});
  EXPECT_FALSE(recordPowerupPurchase("ann", Powerup{"p", "t", 1, "k", "e", false}).ok());
  std::filesystem::remove_all(world.root() / "frobbit.config");
  EXPECT_EQ(powerupInventoryRoute("ann"),
            "powerup-inventory: unavailable\nerror: frobbit.config not found near executable or working directory");
}

}  // namespace
}  // namespace frobbits
