/*
 * Checks a fixed catalogue of purchasable powerups from three sides: its printed listing, its
 * entries and its lookup by id. The listing is compared as one whole text, so a change to an
 * entry's order, cost or label needs a matching change here. The entry loop states rules that a
 * newly added powerup must also meet, and the lookup table shows which spellings of an id count.
 */
#include "frobbits/powerups.hpp"

#include <gtest/gtest.h>

#include <set>


namespace frobbits {
namespace {

TEST(PowerupCatalogue, ListingLines) {
  const std::string expected =
      "powerups:\n"
      "  agents may buy powerups from wallet balance; gimmicks test budgeting discipline.\n"
      "  buy: buy-powerup <operator> <powerup-id>\n"
      "  header-patch-first [header] cost=18 - Patch-first header bundle\n"
      "  header-location-scout [header] cost=14 - Location-scout header bundle\n"
      "  extra-compile-attempt [compile] cost=8 - Extra Veyrin compile attempt\n"
      "  deep-ring-boost [intelligence] cost=24 - Deep-ring worker-budget boost\n"
      "  outsource-voucher [outsource] cost=12 - Subjob outsource voucher\n"
      "  lucky-mug [gimmick] cost=6 gimmick\n"
      "  rubber-duck [gimmick] cost=5 gimmick\n"
      "  accelerate-planner [accelerate] cost=20 - Zuriduraza todo planner\n";
  EXPECT_EQ(powerupsText(), expected);
}

TEST(PowerupCatalogue, EntriesKeepTheirInvariants) {
  std::set<std::string> ids;
  for (const auto& p : powerups()) {
    // insert reports false for an id already in the set, so a repeated id is named here and also
    // leaves the final count short.
    EXPECT_TRUE(ids.insert(p.powerupId).second) << "twice: " << p.powerupId;
    EXPECT_GT(p.powerupCost, 0) << p.powerupId;
    // Flag and kind must agree in both directions: a gimmick carries the flag, and nothing else
    // does.
    EXPECT_EQ(p.powerupGimmick, p.powerupKind == "gimmick") << p.powerupId;
    EXPECT_FALSE(p.powerupEffect.empty()) << p.powerupId;
  }
  EXPECT_EQ(ids.size(), 8u);
  // The effect sentences are shown nowhere in the listing.
  EXPECT_EQ(powerupsText().find("superstition"), std::string::npos);
}

TEST(PowerupCatalogue, LookupIsExact) {
  struct Case {
    const char* text;
    const char* found;  // nullptr: none
  };
  const Case cases[] = {
      {"lucky-mug", "lucky-mug"},          {"accelerate-planner", "accelerate-planner"},
      {"Lucky-Mug", nullptr},              {" lucky-mug", nullptr},
      {"lucky-mug ", nullptr},             {"lucky", nullptr},
      {"header", nullptr},                 {"", nullptr},
      {"header-patch-first-x", nullptr},   {"RUBBER-DUCK", nullptr},
  };
  for (const auto& c : cases) {
    const auto p = lookupPowerup(c.text);
    if (!c.found) {
      EXPECT_FALSE(p.has_value()) << '"' << c.text << '"';
    } else {
      // ASSERT leaves the test here on an empty result, before the next line dereferences it.
      ASSERT_TRUE(p.has_value()) << c.text;
      EXPECT_EQ(p->powerupId, c.found);
    }
  }
  const auto mug = lookupPowerup("lucky-mug");
  // Comparing the whole record also covers the title and the effect, neither of which the listing
  // prints for a gimmick.
  EXPECT_EQ(*mug, (Powerup{"lucky-mug", "Lucky debugging mug", 6, "gimmick",
                           "No measurable effect; tests whether agents overpay for superstition.", true}));
}

}  // namespace
}  // namespace frobbits
