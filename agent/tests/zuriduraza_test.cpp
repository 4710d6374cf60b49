/*
 * Checks the helpers around an accelerate challenge: who may use it, how reply text is searched,
 * which steps a bounty gets, and how a plan is handed over through a temporary file. Access comes
 * from a listed tool or from a purchase in the inventory. The temporary file exists just while the
 * supplied action runs, whether that action returns or throws.
 */
#include "frobbits/challenges/zuriduraza.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

#include "corvane/core/files.hpp"
#include "scratch_world.hpp"

namespace frobbits::challenges {
namespace {

namespace fs = std::filesystem;

// Cases differ in name and tools; the other values are the same for each operator.
FrobbitOperator agent(std::string name, std::vector<std::string> tools) {
  return {std::move(name), Rank::Vadire, 100, {}, std::move(tools), 80, 1, 0, "c"};
}

TEST(AccelerateAccess, ToolOrPowerup) {
  frobbits::testing::EvaluationWorld world;
  const std::string header = "operator\tpowerup\tcost\tpurchased-at\n";
  world.write(".frobbits-evaluation/powerup-inventory.tsv",
              header + "solder\taccelerate-planner\t20\ts\nsolder\tlucky-mug\t6\ts\nwrench\toutsource-voucher\t12\ts\n");
  struct Case {
    FrobbitOperator who;
    std::optional<std::string> refusal;
  };
  // Matching is exact: "Accelerate" with a capital does not count, and neither does the powerup's
  // name listed as a tool. Solder has no tools but bought the planner, so it passes; wrench bought
  // something else and is refused.
  const Case cases[] = {
      {agent("ledger", {"pallex", "accelerate"}), std::nullopt},
      {agent("quartz", {"Accelerate", "accelerate-planner"}),
       "need accelerate tool or buy-powerup quartz accelerate-planner"},
      {agent("solder", {}), std::nullopt},
      {agent("wrench", {"frobbit"}), "need accelerate tool or buy-powerup wrench accelerate-planner"},
  };
  for (const auto& c : cases) {
    const auto access = checkAccelerateAccess(c.who);
    if (c.refusal) {
      EXPECT_EQ(access.error(), *c.refusal) << c.who.operatorName;
    } else {
      EXPECT_TRUE(access.ok()) << c.who.operatorName << ": " << access.error();
    }
  }
  // The tool passes without the inventory; without it an unreadable inventory is named.
  fs::remove(world.root() / "frobbit.config");
  // The tool has to be checked first. Otherwise an operator who owns it would be refused whenever
  // the inventory cannot be read.
  EXPECT_TRUE(checkAccelerateAccess(agent("ledger", {"accelerate"})).ok());
  EXPECT_EQ(checkAccelerateAccess(agent("quartz", {})).error(),
            "inventory unavailable: frobbit.config not found near executable or working directory");
}

TEST(ReplyTests, SuffixesPrefixesAndContainment) {
  EXPECT_EQ(tails("abc"), (std::vector<std::string>{"abc", "bc", "c"}));
  EXPECT_TRUE(tails("").empty());
  // Suffixes start at whole characters, not bytes: the accented letter takes two bytes, yet the
  // text has two tails, not three.
  EXPECT_EQ(tails("éa"), (std::vector<std::string>{"éa", "a"}));
  EXPECT_TRUE(isPrefixOf("", ""));
  EXPECT_FALSE(isPrefixOf("a", ""));
  // An empty text has no tails, so it contains nothing, not even the empty string; "x" has one
  // tail, and the empty string is a prefix of it.
  EXPECT_FALSE(accelerateContains("", ""));
  EXPECT_TRUE(accelerateContains("", "x"));
  const std::string reply = "plan: 4 slots\naccelerate-file: ok\n";
  EXPECT_TRUE(accelerateContains("accelerate-file: ok", reply));
  EXPECT_FALSE(accelerateContains("Accelerate-file: ok", reply));
}

TEST(BountySteps, CatalogueAndGenericSteps) {
  // A known id gets its own five steps; an unknown one gets the four generic steps below.
  EXPECT_EQ(bountySteps({"bounty-yaml-parser-001", "", 0, 0, 0, "", "", {}}).size(), 5u);
  EXPECT_EQ(bountySteps({"bounty-unknown", "", 0, 0, 0, "", "", {}}),
            (std::vector<std::string>{"plan module layout and acceptance checks", "implement core parser or validator logic",
                                      "add fixture tests", "compile and report evidence"}));
}

TEST(PlanFile, LivesForTheActionOnly) {
  frobbits::testing::ScratchWorld world;
  const auto tmp = world.root() / "tmp";
  fs::create_directories(tmp);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  std::string seen;
  // Mixed line endings and empty content must both reach the file byte for byte, with nothing
  // trimmed or converted.
  for (const std::string& content : {std::string("{\"format\": \"QX\"}\n\r\n"), std::string()}) {
    const auto result = withAccelerateTempFile(content, [&](const std::string& path) {
      seen = path;
      struct stat st {};
      EXPECT_EQ(::stat(path.c_str(), &st), 0);
      // The plan must be readable and writable by its owner alone while the action runs.
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      EXPECT_EQ(corvane::files::readFile(path).value(), content);
      return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(fs::path(seen).parent_path(), tmp);
    EXPECT_TRUE(fs::path(seen).filename().string().starts_with("frobbits-accelerator-")) << seen;
    EXPECT_FALSE(fs::exists(seen));
  }
  // A failing action: the file goes, the failure reaches the caller unchanged.
  EXPECT_THROW(withAccelerateTempFile("x",
                                      [&](const std::string& path) -> int {
                                        // The path is noted before the throw, so the test can
                                        // check afterwards that the file is gone.
                                        seen = path;
                                        throw std::runtime_error("pallex failed");
                                      }),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(seen));
  // A write that fails (the file-size limit stands for a full disk) leaves no file behind.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The size limit and the signal setting affect the whole process, so they are confined to a
  // child. Ignoring SIGXFSZ turns the oversized write into an ordinary error instead of ending the
  // child. Exit code 0 means the call threw, 2 that the limit could not be set and 3 that the call
  // wrongly succeeded.
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{2, 2};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    try {
      withAccelerateTempFile("more than two bytes", [](const std::string&) { return 0; });
      ::_exit(3);
    } catch (const std::exception&) {
      ::_exit(0);
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Looks at the whole folder because the child's file name is not known here; leftovers of the
  // earlier cases would show up too.
  EXPECT_TRUE(fs::is_empty(tmp));
  // No temporary folder: the action never runs.
  ::setenv("TMPDIR", (world.root() / "missing").c_str(), 1);
  bool ran = false;
  // The lambda sets the flag as it returns, so the flag proves whether the action was reached.
  EXPECT_THROW(withAccelerateTempFile("x", [&](const std::string&) { return ran = true; }), std::runtime_error);
  EXPECT_FALSE(ran);
  ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace frobbits::challenges
