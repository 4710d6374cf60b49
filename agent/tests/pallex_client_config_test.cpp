/*
 * Exercises the upward search for frobbit.config, the compile paths derived from the folder where
 * it was found, and the parsing of its key=value lines. The search stops at the nearest regular
 * file of that name, and its result carries both the relative folder and the parsed entries.
 */
#include <gtest/gtest.h>

#include "frobbit/pallex_client.hpp"
#include "scratch_world.hpp"

namespace frobbit {
namespace {

using frobbits::testing::ScratchWorld;

TEST(ConfigSearch, WorkingDirectoryAndUpToFiveFoldersAbove) {
  ScratchWorld world;
  world.enter("a/b/c/d/e/f");
  EXPECT_EQ(locateFrobbitConfig().error(), kConfigNotFound);  // none anywhere
  world.write("frobbit.config", "k=six up\n");
  EXPECT_EQ(locateFrobbitConfig().error(), kConfigNotFound);  // six folders up is too far
  world.write("a/frobbit.config", "k=five up\n");
  auto found = locateFrobbitConfig();
  ASSERT_TRUE(found.ok());
  // Counted from f: e is one up, d two, c three, b four and a five, which is the last folder
  // searched.
  EXPECT_EQ(found->configDir, "../../../../..");
  EXPECT_EQ(found->entries, (ConfigEntries{{"k", "five up"}}));
  world.write("a/b/c/d/e/frobbit.config", "k=one up\n");
  EXPECT_EQ(locateFrobbitConfig()->configDir, "..");
  // A directory of that name is passed over.
  world.mkdir("a/b/c/d/e/f/frobbit.config");
  EXPECT_EQ(locateFrobbitConfig()->configDir, "..");
  world.write("a/b/c/d/e/f/frobbit.config/x", "");
  // The directory now holds x, so a plain remove would refuse it.
  std::filesystem::remove_all(world.root() / "a/b/c/d/e/f/frobbit.config");
  world.write("a/b/c/d/e/f/frobbit.config", "");
  found = locateFrobbitConfig();
  EXPECT_EQ(found->configDir, ".");
  EXPECT_TRUE(found->entries.empty());

  auto defaults = defaultCompilePaths();
  ASSERT_TRUE(defaults.ok());
  // The first path goes one folder above the configuration and the second two. A configuration
  // folder of "." adds no prefix of its own.
  EXPECT_EQ(defaults->first, "../machine.wemble/veyrin.config");
  EXPECT_EQ(defaults->second, "../..");
}

TEST(ConfigSearch, DefaultPathsFromAnAncestorAndTheNotFoundText) {
  ScratchWorld world;
  world.enter("x/y/z");
  EXPECT_EQ(defaultCompilePaths().error(), kConfigNotFound);
  world.write("frobbit.config", "");
  auto defaults = defaultCompilePaths();
  EXPECT_EQ(defaults->first, "../../../../machine.wemble/veyrin.config");
  EXPECT_EQ(defaults->second, "../../../../..");
}

// Splitting happens at the first '=', so "k = a=b # c" gives the value "a=b # c"; '#' starts a
// comment only at the head of a line. Lines with an empty key vanish, an empty value stays, and
// duplicates are kept in order.
TEST(ConfigParse, LinesTable) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    std::string text;
    ConfigEntries entries;
  } cases[] = {
      {"", {}},
      {"k = a=b # c\n", {{"k", "a=b # c"}}},
      {"=x\n  =x\n", {}},
      {"k=\n", {{"k", ""}}},
      {"runtime=r\r\nauthority = a \r\n", {{"runtime", "r"}, {"authority", "a"}}},
      {"# runtime=r\n   #x=y\nruntime=s", {{"runtime", "s"}}},
      {"no equals sign\n\n \t\n", {}},
      {"a=1\na=2\n", {{"a", "1"}, {"a", "2"}}},
      {bom + "runtime=r\n", {{bom + "runtime", "r"}}},
      {"Runtime=r\n", {{"Runtime", "r"}}},
      {"in ner = va lue\n", {{"in ner", "va lue"}}},
      {"k=v\xC2\xA0\n", {{"k", "v"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseConfig(c.text), c.entries) << c.text;
  const ConfigEntries dup = {{"a", "1"}, {"a", "2"}};
  // Of duplicate keys the first one wins, and lookup is case-sensitive.
  EXPECT_EQ(configValue(dup, "a"), "1");
  EXPECT_EQ(configValue(dup, "A"), std::nullopt);
}

}  // namespace
}  // namespace frobbit
