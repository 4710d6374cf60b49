// The environment set-up under its three words, the workboard dispatch refusals, and the
// drill fixture projects it seeds through the workspace runtime stand-in.
#include <gtest/gtest.h>

#include <algorithm>

#include "corvane/core/files.hpp"

#include "frobbits/workboard/environment.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

// The first run comes before writeConfig, so init has to answer with the missing-configuration
// error. After that one report serves as the reference: init and setup through corvane-agent and
// environment-setup through frobbits must repeat it byte for byte over the tree the first run
// left.
TEST(EnvironmentSetupCommand, ThreeWordsOneReport) {
  World world;
  const auto missing = world.run("corvane-agent", {"init"});
  EXPECT_EQ(missing.out,
            "environment-setup: failed\nerror: frobbit.config not found near executable or working directory\n\n");
  world.writeConfig({{"runtime", "resolver"}});
  world.installWorkspaceRuntime();
  const auto first = world.run("corvane-agent", {"environment-setup"});
  EXPECT_TRUE(first.out.starts_with("environment-setup: ok\nroot: ")) << first.out;
  // One persistent fixture per compile drill, in catalogue order, under the home directory.
  const std::string fixtures = (world.home() / ".frobbits-evaluation/fixtures").string();
  // Kept as an offset because the line count below starts from it. The text checked fixes the
  // count and the order of the first three repositories; the last one is checked through the end
  // of the report.
  const auto block = first.out.find("fixtures: ok\ncount: 24\nrepo: " + fixtures + "/drill-hs-101\nrepo: " + fixtures +
                                    "/drill-hs-102\nrepo: " + fixtures + "/drill-hs-201\n");
  EXPECT_NE(block, std::string::npos) << first.out;
  EXPECT_TRUE(first.out.ends_with("repo: " + fixtures + "/drill-hs-701\n\nnext: frobbits workboard\n\n")) << first.out;
  // The 29 line feeds are two for the fixtures and count lines, 24 for the repositories, and three
  // for the blank line, the next line and the closing blank line. An extra or lost repository line
  // changes the sum even when the count line still says 24.
  EXPECT_EQ(std::count(first.out.begin() + static_cast<std::ptrdiff_t>(block), first.out.end(), '\n'), 2 + 24 + 3);
  // A rerun over existing fixtures must not show in the report, so its wording cannot depend on
  // whether something was created or already there.
  EXPECT_EQ(world.run("corvane-agent", {"init"}).out, first.out);
  EXPECT_EQ(world.run("corvane-agent", {"setup"}).out, first.out);
  EXPECT_EQ(world.run("frobbits", {"environment-setup"}).out, first.out);
  EXPECT_TRUE(world.pathExists(".frobbits-evaluation/returns"));
}

// Follows one fixture from the files the set-up writes itself to the runtime calls it makes for
// it, with drill-hs-101 standing for the others.
TEST(EnvironmentSetupCommand, DrillFixtureProjects) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  world.installWorkspaceRuntime();
  // An assertion that stops the test, since the paths read below exist only if the fixtures were
  // built.
  ASSERT_NE(world.run("corvane-agent", {"environment-setup"}).out.find("fixtures: ok\ncount: 24\n"), std::string::npos);
  const fs::path root = world.home() / ".frobbits-evaluation/fixtures/drill-hs-101";
  const fs::path repo = root / "f.wemble/f.skein/projects/fixture/src/fixture";
  // The joined path keeps its ".." parts as text. The fixture files are compared as strings and
  // carry the same spelling, so normalising this path would break the comparisons.
  const std::string seen = (world.bin() / "../../../machine.wemble").string();
  // The module is seeded broken on purpose: sort is not in the Prelude and nothing imports it, so
  // the drill has an error to repair.
  EXPECT_EQ(files::readFile(repo / "lib/Challenge.hs").value(),
            "{-# OPTIONS_GHC -Werror #-}\nmodule Challenge where\n\ntally :: [Int] -> [Int]\ntally xs = sort xs\n");
  EXPECT_EQ(files::readFile(repo / "package.bolt").value(), "depends:\n  fixture\n");
  EXPECT_EQ(files::readFile(root / "c.wemble/c.quessels").value(), "wemble c\n");
  EXPECT_EQ(files::readFile(root / "f.wemble/f.skein/projects/fixture/cabal.project").value(),
            "packages:\n  src/fixture\n  " + seen + "/self.skein/projects/self/vessick/src/vessick\n");
  // Just the beginning is compared. The use-wemble line is what ties the fixture's own wemble to
  // the machine wemble outside it.
  EXPECT_TRUE(files::readFile(root / "f.wemble/f.quessels").value().starts_with(
      "wemble f\nuse-wemble machine path=" + seen + "/machine.quessels\n"));
  EXPECT_TRUE(fs::exists(repo / "lib/Fixture/Go.hs"));

  // Three runtime runs per fixture, the first two building the tree, the third refreshing it.
  const auto calls = world.calls();
  // 24 fixtures with three runs each give 72 calls. The size is asserted because calls[0] and
  // calls[2] are indexed next.
  ASSERT_EQ(calls.size(), 72u);
  const std::string w = (root / "f.wemble").string();
  // A call record is the program name and its arguments joined by tabs. The literal stands for two
  // backslashes at each separator in the record, where the lifecycle vectors below pass one.
  EXPECT_EQ(calls[0], "wemble-runtime\trun-program-in\t" + w + "/f.quessels\tf\tskein\t" + w + "/f.skein\t--compile-skein\t" +
                          w + "/f.skein\tfixture\\\\src\\\\fixture");
  EXPECT_EQ(calls[2], "wemble-runtime\trefresh-wemble-path\t" + (root / "c.wemble/c.quessels").string() + "\t" + w);
}

// Two failures, a runtime that cannot be started and one that exits with an error. In both the
// set-up still ends with its next line, and the cause stands in parentheses on the fixtures line.
TEST(EnvironmentSetupCommand, FixtureFailuresStandInTheReport) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  // The report names the program by the path derived from the program folder, ".." parts included,
  // so the expected text is built the same way.
  const std::string runtime = (world.bin() / "../../../machine.wemble").string() + "/wembles-and-quessels.skein/bin/wemble-runtime";
  EXPECT_TRUE(world.run("corvane-agent", {"environment-setup"})
                  .out.ends_with("fixtures: failed (cannot start " + runtime + ": program not found)\nnext: frobbits workboard\n\n"));
  // The second run of the first fixture fails: its third run and every later fixture are skipped.
  world.installWorkspaceRuntime();
  // Replies are used up in order: this one lets the first run pass with no output, and the next
  // gives the second run its output and exit 2.
  world.queueReply("wemble-runtime", "");
  world.queueReply("wemble-runtime", "out\n", 2);
  EXPECT_TRUE(world.run("corvane-agent", {"environment-setup"})
                  .out.ends_with("fixtures: failed (fixture setup failed with exit 2\nout\n\n\n)\nnext: frobbits workboard\n\n"));
  // The earlier command could not start the runtime and so recorded nothing; both calls belong to
  // the second command. Going on after the failure would add a third.
  EXPECT_EQ(world.calls().size(), 2u);
}

// Goes from refused input through an empty returns view to one dispatched job, then checks that
// job on the board and in the returns.
TEST(EnvironmentSetupCommand, DispatchAndReturnsViews) {
  World world;
  world.writeConfig({{"runtime", (world.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
  world.mapProgram("quarn", (world.standins() / "quarn").string());
  // Both words answer under the name workboard-dispatch, whichever was typed.
  for (const char* word : {"workboard-dispatch", "quarn-dispatch"})
    EXPECT_EQ(world.run("corvane-agent", {word, "abc"}).out, "workboard-dispatch expects a positive integer job count\n");
  // The count is refused before anything is seeded. This has to be checked ahead of the dispatch
  // below, which leaves its board in that folder.
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation"));
  EXPECT_EQ(world.run("corvane-agent", {"returns"}).out,
            "returns:\n  canonical view of terminal workboard jobs and return bundles\n  count: 0\n\n");
  // The self-check assigns gan-compile-002 to wrench and sends exactly that job.
  const auto selfCheck = world.run("corvane-agent", {"cog-workboard-dispatch"}).out;
  EXPECT_TRUE(selfCheck.starts_with("workboard-dispatch: ok\nrequested-jobs: 1\nselected-jobs: gan-compile-002\n"))
      << selfCheck;
  // The match runs over the job id, its status and the start of the third field; the rest of the
  // dispatch id is left open.
  EXPECT_NE(world.read(".frobbits-evaluation/workboard.tsv").find("gan-compile-002\tcompleted\tdispatch-"),
            std::string::npos);
  EXPECT_NE(world.run("corvane-agent", {"returns"}).out.find("  count: 1\n  gan-compile-002 kind=production status=completed\n"
                                                            "    operator: wrench\n    result-ref: returns/dispatch-"),
            std::string::npos);
  EXPECT_TRUE(world.run("corvane-agent", {"workboard"}).out.starts_with("workboard:\n  persisted job lifecycle"));
}

// The batch run the dispatch will make, against the Quarn stand-in, with each job's output
// scripted, and the terminal status each collected reply maps to.
TEST(QuarnBatchStandIn, ScriptedOutputsMapToTheirStatus) {
  World world;
  const std::string quarn = (world.standins() / "quarn").string();
  const std::vector<std::string> outputs = {"job-id=a; status=done", "status: blocked, waiting", "plain reply"};
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    world.write("standin-world/quarn/output/q-" + std::to_string(i + 1), outputs[i]);
    EXPECT_EQ(world.run(quarn, {"submit-job", "route", "raw/1", "any/1", "4", "job-" + std::to_string(i), "payload"}).out,
              "submitted q-" + std::to_string(i + 1) + "\n");
  }
  // Asked before the work call, to show that submitting alone runs nothing.
  EXPECT_EQ(world.run(quarn, {"status", "q-1"}).out, "queued\n");
  EXPECT_TRUE(world.run(quarn, {"work", "--auto"}).out.starts_with("worked 3\n"));
  // In order: "status=done" inside a longer line becomes completed, "status: blocked, waiting"
  // becomes blocked, and a reply that names no status becomes returned.
  const std::vector<std::string> statuses = {"completed", "blocked", "returned"};
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const auto collected = world.run(quarn, {"collect", "q-" + std::to_string(i + 1)});
    EXPECT_TRUE(collected.out.starts_with("{\"output\":")) << collected.out;
    // The mapping is called directly on the collected JSON text, so it has to find the status
    // inside the quoted output field.
    EXPECT_EQ(frobbits::workboard::workboardOutcomeStatus(collected.out), statuses[i]) << collected.out;
  }
  EXPECT_EQ(world.run(quarn, {"batch-feedback", "q-1", "completed", "1", "workboard"}).out,
            "batch-feedback: recorded q-1\n");
}

TEST(WembleRuntimeStandIn, LifecycleVectors) {
  World world;
  const std::string runtime = (world.standins() / "wemble-runtime").string();
  const std::vector<std::vector<std::string>> accepted = {
      {"run-program-in", "R/f.wemble/f.quessels", "f", "skein", "R/f.wemble/f.skein", "--compile-skein",
       "R/f.wemble/f.skein", "fixture\\src\\fixture"},
      {"run-program-in", "R/f.wemble/f.quessels", "f", "skein", "R/f.wemble/f.skein", "--cast", "R/f.wemble/f.skein",
       "fixture\\src\\fixture"},
      {"refresh-wemble-path", "R/c.wemble/c.quessels", "R/f.wemble"},
  };
  for (const auto& args : accepted) EXPECT_EQ(world.run(runtime, args).status, 0);
  // Counted before the malformed call, so nothing is said about whether a refused call is
  // recorded.
  EXPECT_EQ(world.calls().size(), 3u);
  EXPECT_EQ(world.run(runtime, {"run-program-in", "x"}).status, 2);
  // Queued after the refused call so that the next accepted vector meets it; the same arguments
  // that gave 0 above now give the scripted 3.
  world.queueReply("wemble-runtime", "out\n", 3);
  const auto failing = world.run(runtime, accepted[0]);
  EXPECT_EQ(failing.status, 3);
  EXPECT_EQ(failing.out, "out\n");
}

}  // namespace
}  // namespace corvane::e2e
