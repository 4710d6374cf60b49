// `drill-fix-run` and the drill study runs: the closed compile loop in a drill's fixture project,
// built by the workspace runtime stand-in and repaired on the Veyrin and Pallex stand-ins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

#include "corvane/core/text.hpp"
#include "frobbits/drills/data.hpp"
#include "frobbits/drills/fix.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "call_log.hpp"
#include "drill_world.hpp"
#include "goldens.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

class DrillFixRun : public ::testing::Test {
 protected:
  void SetUp() override {
    setUpDrillWorld(world_);
    failDrill101Builds(world_);
  }
  RunResult fixRun(const std::string& id) const { return world_.run("frobbits", {"drill-fix-run", id}); }
  std::string ledger(const std::string& name) const { return world_.read(".frobbits-evaluation/" + name); }
  // Fixtures lie under the home folder, while ledger() reads the evaluation folder of the world
  // itself; the two must not be mixed up.
  fs::path fixtureRoot(const std::string& id) const { return world_.home() / ".frobbits-evaluation/fixtures" / id; }
  fs::path challenge(const std::string& id) const {
    return fixtureRoot(id) / "f.wemble/f.skein/projects/fixture/src/fixture/lib/Challenge.hs";
  }
  // Seeds the board and names the operator of the job's row.
  void assign(const std::string& jobId, const std::string& operatorName) const {
    // A job without a row is left as it is, with no failure, so the caller has to name a job that
    // the fresh board holds. A failed ASSERT leaves this helper but not the test that called it.
    InWorld in(world_);
    ASSERT_TRUE(frobbits::workboard::ensureWorkboardReady().ok());
    auto rows = frobbits::workboard::readWorkboardRows().value();
    for (auto& r : rows)
      if (r.rowJobId == jobId) r.rowOperator = operatorName;
    ASSERT_TRUE(frobbits::workboard::writeWorkboardRows(rows).ok());
  }
  std::vector<std::string> row(const std::string& jobId) const {
    // The tab is part of the match so that one job id cannot match a longer id that starts with
    // it. The first matching row wins, and a missing one gives an empty vector, on which at()
    // throws.
    for (const auto line : lineFeedLines(ledger("workboard.tsv")))
      if (line.starts_with(jobId + "\t")) return tabFields(line);
    return {};
  }
  std::string wallet(const std::string& name) const {
    // The balance is the third field. An unknown name gives an empty string, which makes the
    // callers' stoll throw.
    for (const auto line : lineFeedLines(ledger("agents.tsv")))
      if (line.starts_with(name + "\t")) return tabFields(line).at(2);
    return "";
  }
  World world_;
};

TEST_F(DrillFixRun, TheAssignedOperatorRepairsTheFixture) {
  assign("drill-compile-stage-001", "wrench");
  // Read before the run, because the cost is checked as a difference between two balances.
  const std::string walletBefore = wallet("wrench");
  world_.queueReply("pallex", "artifact: " + kDrill101Repair + "\ngearbox-count: 1\nprovider-calls: 1\n");
  const auto r = fixRun("drill-hs-101");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.rfind("drill-fix-run: completed\njob-id: drill-compile-stage-001\nFrobbit compile report\n"
                        "Succeeded: yes\nAccepted repairs: 1\nTranscript:\n",
                        0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("\nlanded: ok\n"), std::string::npos) << r.out;
  // The broken module calls a bare sort; the accepted repair has put Data.List.sort into the file
  // on disk.
  EXPECT_EQ(world_.read(challenge("drill-hs-101").lexically_relative(world_.root()).string()),
            "{-# OPTIONS_GHC -Werror #-}\nmodule Challenge where\n\ntally :: [Int] -> [Int]\ntally xs = Data.List.sort xs\n");

  const auto records = ledger("evaluations.log");
  EXPECT_NE(records.find("--- FROBBITS_DRILL_RECORD ---\nrecord-id: drill-fix-run-"), std::string::npos) << records;
  EXPECT_NE(records.find("provider: frobbit/pallex/veyrin\nworkboard-job: drill-compile-stage-001\noperator: wrench\n"
                         "terminal-status: completed\nevidence-kind: closed-compile-loop\n"),
            std::string::npos)
      << records;
  const auto stageRow = row("drill-compile-stage-001");
  EXPECT_EQ(stageRow.at(1), "completed");
  EXPECT_NE(stageRow.at(7).find("Frobbit closed compile loop"), std::string::npos) << stageRow.at(7);

  const std::string root = fixtureRoot("drill-hs-101").string();
  // Without this flag the loop would pass when no call matched at all.
  bool sawBuild = false;
  for (const auto& call : world_.callsOf("veyrin")) {
    if (call.find("vaziroz") == std::string::npos) continue;
    sawBuild = true;
    EXPECT_NE(call.find("--agent\twrench"), std::string::npos) << call;
    EXPECT_NE(call.find("--authority\t" + root + "/f.wemble/f.quessels"), std::string::npos) << call;
    // The arguments of a logged call are separated by tabs, so each expectation covers a flag
    // together with its value.
    EXPECT_NE(call.find("--target\tf"), std::string::npos) << call;
    EXPECT_NE(call.find("--repo\t" + root + "/f.wemble/f.skein/projects/fixture/src/fixture"), std::string::npos) << call;
  }
  EXPECT_TRUE(sawBuild);
  EXPECT_EQ(std::stoll(walletBefore) - std::stoll(wallet("wrench")), 4) << "two attempts of 2 units";
}

TEST_F(DrillFixRun, AStageWithoutARowRunsAsTheDrillOperator) {
  for (int run = 0; run < 2; ++run) {
    const auto r = fixRun("drill-hs-401");
    ASSERT_EQ(r.out.rfind("drill-fix-run: returned\njob-id: drill-compile-stage-004\nFrobbit compile report\n"
                          "Succeeded: no\nAccepted repairs: 0\nTranscript:\n",
                          0),
              0u)
        << r.out;
    // With no row for stage 4 the run falls back to wemble, who is not found as an operator. The
    // loop therefore returns without a repair and without any call to Veyrin.
    EXPECT_NE(r.out.find("operator not found: wemble"), std::string::npos) << r.out;
    // Pins the index used below, so a reordered catalogue fails here and not in a puzzling text
    // comparison.
    ASSERT_EQ(frobbits::drills::compileDrills().at(14).drillId, "drill-hs-401");
    // Every run writes the module from the catalogue's broken code again.
    EXPECT_EQ(world_.read(challenge("drill-hs-401").lexically_relative(world_.root()).string()),
              frobbits::fixtureSource(frobbits::drills::compileDrills().at(14).drillBrokenCode));
    // Spoils the module so that the second pass can show it is written afresh.
    world_.write(challenge("drill-hs-401").lexically_relative(world_.root()).string(), "changed\n");
  }
  EXPECT_TRUE(world_.callsOf("veyrin").empty());
  // The run writes a drill record but adds no row for the missing job.
  EXPECT_TRUE(row("drill-compile-stage-004").empty());
  EXPECT_NE(ledger("evaluations.log").find("workboard-job: drill-compile-stage-004\noperator: wemble\n"), std::string::npos);
}

TEST_F(DrillFixRun, AFailedFixtureBuildEndsTheCommand) {
  // The empty reply lets the first runtime run succeed, so the failure comes from the second, with
  // exit 2. The error then carries its output, a line feed and its error output.
  world_.queueReply("wemble-runtime", "");
  world_.queueReply("wemble-runtime", "half built\n", 2, "no space\n");
  const auto r = fixRun("drill-hs-101");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("fixture setup failed with exit 2\nhalf built\n\nno space\n"), std::string::npos) << r.err;
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/evaluations.log"));
  EXPECT_TRUE(world_.callsOf("pallex").empty());
}

TEST_F(DrillFixRun, RefusalsBuildNoFixture) {
  // The second id differs from a real one in letter case alone and is refused just the same.
  for (const std::string id : {"drill-hs-999", "DRILL-HS-101"}) {
    const auto r = fixRun(id);
    EXPECT_EQ(r.out, "drill-fix-run: unknown drill: " + id + "\n" + frobbits::drills::compileDrillsText() + "\n");
  }
  EXPECT_FALSE(fs::exists(world_.home() / ".frobbits-evaluation"));
  fs::remove(world_.root() / "frobbit.config");
  const auto missing = fixRun("drill-hs-101");
  EXPECT_EQ(missing.out,
            "drill-fix-run: environment not ready\nerror: frobbit.config not found near executable or working "
            "directory\n");
  EXPECT_FALSE(fs::exists(world_.home() / ".frobbits-evaluation"));
}

TEST_F(DrillFixRun, OperatorChoice) {
  const struct {
    const char* name;
    std::string rowOperator;
    std::string runsAs;
  } cases[] = {{"empty operator", "", "wemble"}, {"unassigned", "unassigned", "wemble"}, {"assigned", "wrench", "wrench"}};
  for (const auto& c : cases) {
    assign("drill-compile-stage-002", c.rowOperator);
    const auto r = fixRun("drill-hs-201");
    EXPECT_NE(ledger("evaluations.log").rfind("operator: " + c.runsAs + "\n"), std::string::npos) << c.name << r.out;
    const auto records = ledger("evaluations.log");
    // All three cases add to one log, so the operator is looked for from the last record marker
    // on. An earlier wemble record cannot satisfy the check, and a log without a marker fails it.
    const auto last = records.rfind("--- FROBBITS_DRILL_RECORD ---");
    EXPECT_NE(records.find("operator: " + c.runsAs + "\n", last), std::string::npos) << c.name;
  }
}

TEST_F(DrillFixRun, OnlyTheFirstRowOfTheJobDecides) {
  for (const auto& [first, second, runsAs] :
       {std::tuple<std::string, std::string, std::string>{"unassigned", "wrench", "wemble"}, {"wrench", "", "wrench"}}) {
    {
      // The inner block ends this scope before fixRun starts the program.
      InWorld in(world_);
      ASSERT_TRUE(frobbits::workboard::ensureWorkboardReady().ok());
      auto rows = frobbits::workboard::readWorkboardRows().value();
      // Existing rows of the job go first, so the two added below are its only ones and their
      // order is known.
      std::erase_if(rows, [](const frobbits::WorkboardRow& r) { return r.rowJobId == "drill-compile-stage-003"; });
      frobbits::WorkboardRow row;
      row.rowJobId = "drill-compile-stage-003";
      row.rowStatus = "assigned";
      row.rowOperator = first;
      rows.push_back(row);
      // push_back has stored a copy, so changing the name here leaves the first row alone. With
      // unassigned before wrench the run uses wemble, so the search does not go on to the second
      // row; with wrench before an empty name it stays with wrench.
      row.rowOperator = second;
      rows.push_back(row);
      ASSERT_TRUE(frobbits::workboard::writeWorkboardRows(rows).ok());
    }
    (void)fixRun("drill-hs-301");
    const auto records = ledger("evaluations.log");
    const auto last = records.rfind("--- FROBBITS_DRILL_RECORD ---");
    EXPECT_NE(records.find("workboard-job: drill-compile-stage-003\noperator: " + runsAs + "\n", last), std::string::npos)
        << first << " / " << second;
  }
}

TEST_F(DrillFixRun, AStudyRunWithoutItsFixtureFailsAsAReport) {
  // In this process the machine folder is three folders above the test program, where no
  // workspace runtime lives; the study fixture is written under the world's home.
  InWorld in(world_);
  const char* oldHome = std::getenv("HOME");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string savedHome = oldHome ? oldHome : "";
  ::setenv("HOME", world_.home().c_str(), 1);
  const auto report =
      frobbits::drills::runDrillFixStudy("wrench", "drill fix/study 7", frobbits::drills::compileDrills().at(1), 3, 4);
  // Put back before the checks, and unset if it was unset before, so that later tests in this
  // process see the same environment.
  if (oldHome) ::setenv("HOME", savedHome.c_str(), 1); else ::unsetenv("HOME");
  EXPECT_FALSE(report.grSucceeded);
  EXPECT_EQ(report.grRepairCount, 0);
  EXPECT_EQ(report.grTranscript.rfind("fixture unavailable: cannot start ", 0), 0u) << report.grTranscript;
  // The run name is shortened to the folder name that StudyRunFolderName also checks; a change to
  // that naming has to be made in both places.
  EXPECT_TRUE(fs::exists(world_.home() / ".frobbits-evaluation/fixtures/runs/drill-fix--911380195/drill-hs-102"));
  EXPECT_TRUE(world_.callsOf("pallex").empty());
}

TEST(DrillFixTarget, FixtureFields) {
  const frobbits::DrillFixture fixture{"/r", "/r/f.wemble/f.quessels", "f", "/r/repo", "/m/veyrin.config"};
  // The target takes the configuration path first although the fixture holds it last, and leaves
  // out the fixture root. The 5 is the caller's; the mode, diff-apply and the final 1 and 2 come
  // from the function.
  const auto target = frobbits::drills::fixtureCompileTarget(fixture, 5);
  EXPECT_EQ(target, (frobbits::CompileTarget{"/m/veyrin.config", "/r/f.wemble/f.quessels", "f", "/r/repo", 5,
                                             frobbits::CompileMode::ClosedLoop, "diff-apply", 1, 2}));
}

}  // namespace
}  // namespace corvane::e2e
