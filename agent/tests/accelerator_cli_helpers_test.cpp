/*
 * Checks the small helpers behind the accelerator's commands: path, list and name handling, the
 * search for a repository root, time text and the lookup of data files. Several depend on
 * process-wide state, namely the working directory, an environment variable and the fixed clock,
 * so the tests set that state before the calls that read it.
 */
#include "accelerator/cli_helpers.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "accelerator/error.hpp"
#include "accelerator/state_file.hpp"
#include "corvane/core/clock.hpp"
#include "scratch_world.hpp"

namespace accelerator {
namespace {

using frobbits::testing::ScratchWorld;

// Splitting neither trims nor drops empty parts, so an empty text gives one empty entry and "a,"
// gives two. A name has to start with a letter or digit, non-ASCII ones such as the Arabic digit
// in the table included, while a zero-width space is refused. cleanName trims first and validates
// afterwards.
TEST(AcceleratorNames, Table) {
  EXPECT_EQ(normalisePath(" C:\\work\\a\\ "), "C:/work/a/");
  EXPECT_EQ(normalisePath("a/./b"), "a/./b");
  EXPECT_EQ(splitComma(""), (std::vector<std::string>{""}));
  EXPECT_EQ(splitComma(" a , b"), (std::vector<std::string>{" a ", " b"}));
  EXPECT_EQ(splitComma("a,"), (std::vector<std::string>{"a", ""}));
  struct Case {
    std::string name;
    bool valid;
  };
  const Case cases[] = {
      {"a", true},   {"1", true},   {"a.b_c-d", true}, {"\xC3\xA9t\xC3\xA9", true}, {"\xD9\xA3x", true},
      {"-a", false}, {".a", false}, {"_a", false},     {"a b", false},              {"", false},
      {"a/b", false}, {"..", false}, {"a\\b", false},  {" a", false},               {"a\xE2\x80\x8B", false},
  };
  for (const auto& c : cases) EXPECT_EQ(validName(c.name), c.valid) << c.name;
  EXPECT_EQ(cleanName("agent", "  ed  "), "ed");
  try {
    (void)cleanName("agent", " -x");
    FAIL() << "a name opening with a hyphen passed";
  } catch (const AcceleratorError& e) {
    // The message quotes the name as it was given, not trimmed, which is where the second space
    // after the colon comes from.
    EXPECT_STREQ(e.what(), "invalid agent name:  -x");
  }
  EXPECT_THROW((void)cleanName("wemble", "../up"), AcceleratorError);
}

TEST(AcceleratorRepoRoot, FindsTheNearestGitFolder) {
  ScratchWorld world;
  const std::string top = world.root().string();
  world.mkdir("tree/.git");
  world.enter("tree/a/b");
  EXPECT_EQ(repoRoot(), top + "/tree");
  std::filesystem::current_path(world.root() / "tree");
  EXPECT_EQ(repoRoot(), top + "/tree");
  // A ".git" file does not count; nothing above a scratch folder holds a ".git" folder.
  world.write("plain/.git", "gitdir: elsewhere\n");
  world.enter("plain/sub");
  EXPECT_EQ(repoRoot(), ".");
}

TEST(AcceleratorNowText, Table) {
  const std::int64_t base = 1738314902;  // 2025-01-31 09:15:02 UTC
  struct Case {
    std::int64_t ticks;
    std::string text;
  };
  // A tick is 100 ns, so a second is 10,000,000 ticks. The fraction has up to seven digits and no
  // trailing zeros: 1,234,000 ticks print as .1234, one tick as .0000001, and zero drops the point
  // too. Years are padded to four digits.
  const Case cases[] = {
      {base * 10'000'000 + 5'000'000, "2025-01-31 09:15:02.5 UTC"},
      {base * 10'000'000, "2025-01-31 09:15:02 UTC"},
      {base * 10'000'000 + 1, "2025-01-31 09:15:02.0000001 UTC"},
      {base * 10'000'000 + 1'234'000, "2025-01-31 09:15:02.1234 UTC"},
      {-30610310400LL * 10'000'000, "0999-12-31 00:00:00 UTC"},
  };
  for (const auto& c : cases) {
    corvane::clock::setFixedTicks(c.ticks);
    EXPECT_EQ(nowText(), c.text);
  }
  corvane::clock::setFixedTime(base);
  EXPECT_EQ(nowText(), "2025-01-31 09:15:02 UTC");
  EXPECT_EQ(corvane::clock::nowTicks(), base * 10'000'000);
  // One tick short of the next second still reads as the current one, so the conversion cuts and
  // does not round.
  corvane::clock::setFixedTicks(base * 10'000'000 + 9'999'999);
  EXPECT_EQ(corvane::clock::nowSeconds(), base);
  // Clears the fixed time, which would otherwise carry over into later tests in the same process.
  corvane::clock::setFixedTime(std::nullopt);
}

TEST(AcceleratorDataFiles, PathsProbesAndSourceCheck) {
  EXPECT_EQ(dataPath("d", "x.json"), "d/x.json");
  EXPECT_EQ(dataPath("d/", "x.json"), "d/x.json");
  EXPECT_EQ(dataPath("d\\", "x.json"), "d\\x.json");
  EXPECT_EQ(dataPath("", "x.json"), "x.json");
  EXPECT_EQ(dataPath(".", "x.json"), "x.json");
  EXPECT_EQ(dataPath("d", ""), "d");

  ScratchWorld world;
  ::setenv("accelerator_datadir", world.root().c_str(), 1);
  // The first line says ok even when both probes find nothing; a missing file is reported, not
  // raised as an error.
  EXPECT_EQ(sourceCheck(), "source-check: ok\nc++ accelerator source: missing\nruntime: c++20\nqxc1.json: missing\n");
  world.mkdir(std::string(kSampleDataFile));  // a folder is no data file
  EXPECT_FALSE(doesDataFileExist(kSampleDataFile));
  EXPECT_THROW((void)readData("none.json"), AcceleratorError);

  // The repository's own data folder holds the sample state.
  ::setenv("accelerator_datadir", CORVANE_ACCELERATOR_DATADIR, 1);
  std::filesystem::current_path(std::filesystem::path(CORVANE_AGENT_TESTS_DIR).parent_path().parent_path());
  EXPECT_EQ(sourceCheck(), "source-check: ok\nc++ accelerator source: present\nruntime: c++20\nqxc1.json: present\n");
  ::unsetenv("accelerator_datadir");
  EXPECT_TRUE(doesDataFileExist(kSampleDataFile));  // the folder the build names
  auto sample = readStateFile(dataPath(CORVANE_ACCELERATOR_DATADIR, kSampleDataFile));
  ASSERT_TRUE(sample.ok()) << sample.error();
  EXPECT_EQ(sample->stateName, "qxc1");
  EXPECT_EQ(sample->stateWemble, "tovanic");
  EXPECT_EQ(sample->stateQuessel, "core");
  EXPECT_EQ(sample->stateAgents, (std::vector<std::string>{"ed", "edd", "eddy"}));
  EXPECT_EQ(sample->stateCursorSlot, 1);
  ASSERT_EQ(sample->stateSlots.size(), 1u);
  EXPECT_EQ(sample->stateSlots[0].slotAgents.size(), 3u);
  EXPECT_EQ(stateFileText(*sample), readData(kSampleDataFile));  // stored in the printer's layout
}

}  // namespace
}  // namespace accelerator
