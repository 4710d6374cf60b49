// The `compile` command through corvane-agent: its usage, its refusals, and the loop run on a
// typed target against the stand-ins and the broken fixture project.
#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "frobbit/pallex_client.hpp"
#include "harness.hpp"
#include "loop_world.hpp"

namespace corvane::e2e {
namespace {

// Runs `corvane-agent compile` inside a World and compares its output with the exact usage and
// refusal texts held here. The plain tests cover word shapes that start no loop. The CompileRun
// fixture then wires in the resolver, the sibling programs, a broken project and a funded agent,
// so that the loop really runs. Those runs are judged from three sides: the printed report, the
// spend log and the recorded program calls. The world has to be filled before a run, since the
// command finds its settings on disk.
const std::string kUsage =
    "compile: primary Frobbit closed-loop route\n"
    "flow: Veyrin vaziroz -> read-hs -> Pallex intelligence -> Veyrin land\n"
    "usage:\n"
    "  compile <operator>                         manifest compile target\n"
    "  compile <operator> <veyrin.config> <repo> [positive-attempts]\n"
    "  compile job <job-id>                       workboard-assigned job\n"
    "standalone: frobbit --fix-compile-loop <veyrin.config> <repo> [attempts]\n"
    "\n";
const std::string kNotConfigured =
    "compile: compile target not configured\n"
    "hint: run frobbits environment-setup or set compile-veyrin-config and compile-repo in manifest.txt\n";

TEST(CompileCommand, UsageAndItsTargetSection) {
  World world;
  world.write("w/.keep", "");
  // The working folder `w` has no frobbit.config, so the target section turns into an error, yet
  // the usage is still printed and the exit status stays 0.
  const auto none = world.run("corvane-agent", {"compile"}, world.root() / "w");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out,
            kUsage + "compile-target: error\nfrobbit.config not found near executable or working directory\n\n");
  EXPECT_EQ(world.run("corvane-agent", {"compile", "ann"}, world.root() / "w").out,
            "compile: manifest unavailable\nerror: frobbit.config not found near executable or working directory\n");
  // The descriptions begin at the 46th character.
  EXPECT_EQ(kUsage.find("manifest compile target") - kUsage.find("  compile <operator> "), 45u);

  // An empty frobbit.config is enough to mark the root. The same command now reports an ok target,
  // with the manifest text built into the library.
  world.write("frobbit.config", "");
  world.write(".frobbits-evaluation/manifest.txt", std::string(frobbit::frobbitsManifestText));
  const auto usage = world.run("corvane-agent", {"compile"});
  EXPECT_TRUE(usage.out.starts_with(kUsage + "compile-target: ok\nveyrin-config: ")) << usage.out;
  EXPECT_TRUE(usage.out.ends_with("scratch-dir: .frobbit-scratch/<repo-relative.hs>\n\n")) << usage.out;
}

TEST(CompileCommand, WordShapesThatRunNoLoop) {
  World world;
  world.write("frobbit.config", "");
  // Puts `compile` in front of the given words and returns standard output. It takes the list by
  // value because it changes it, and it checks for exit status 0 on each call, so refusals must
  // exit cleanly too.
  const auto answer = [&](std::vector<std::string> words) {
    words.insert(words.begin(), "compile");
    const auto r = world.run("corvane-agent", words);
    EXPECT_EQ(r.status, 0);
    return r.out;
  };
  const std::string usage = answer({});
  EXPECT_TRUE(usage.starts_with(kUsage));
  EXPECT_EQ(answer({"ann"}), kNotConfigured + "\n");
  EXPECT_EQ(answer({"job"}), kNotConfigured + "\n");  // one word is always an operator
  // The form word is matched by case: `Job` with a second word is no job form, and two words fit
  // no other form, so the usage is printed.
  EXPECT_EQ(answer({"Job", "x"}), usage);
  EXPECT_EQ(answer({"ann", "v.config"}), usage);
  EXPECT_EQ(answer({"ann", "v.config", "repo", "3", "more"}), usage);
  // A count has to be plain digits with a value above zero. A sign, a trailing space, a fraction
  // and an empty word are all refused, while leading zeros are accepted, as the run with `007`
  // shows.
  for (const char* count : {"0", "-1", "abc", "3 ", "+3", "1.5", ""})
    EXPECT_EQ(answer({"ann", "v.config", "repo", count}), "compile expects a positive attempt count\n") << count;
  EXPECT_TRUE(world.calls().empty());
  // This has to be checked before the job form below, because that form creates the evaluation
  // root.
  EXPECT_FALSE(world.pathExists(".frobbits-evaluation"));
  // The job form is the assigned compile run, whose readiness check prepares the root.
  EXPECT_EQ(answer({"job", "job-1", "ignored"}), "agent-compile-run: job must be assigned to a frobbit first\n");
  EXPECT_TRUE(world.calls().empty());
}

// A world where the typed target is the broken fixture project and "ann" can pay.
class CompileRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // One map serves as both authorities, so `veyrin` and `pallex` are looked up in the same file.
    const std::string map = (world_.standinWorld() / "programs.map").string();
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()},
                        {"authority", map},
                        {"consumer", "corvane-agent"},
                        {"pallex-authority", map}});
    world_.mapProgram("veyrin", (world_.standins() / "veyrin").string());
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
    world_.mapProgram("frobbits", (world_.standins() / "scripted").string());
    fs::copy(fixturePath("broken-project"), world_.root() / "proj", fs::copy_options::recursive);
    world_.write("standin-world/veyrin/builder", "fixture\n");
    world_.write("standin-world/veyrin/build-rules.tsv",
                 files::readText(fixturePath("broken-project-build-rules.tsv")).value());
    // The wallet column starts at 100. An attempt costs 2, so the spend log shows 98 after one
    // attempt and 86 after seven.
    world_.write(".frobbits-evaluation/agents.tsv",
                 "agent-name\tstatus\twallet\tskills\ttools\treliability\tcompleted\tfailed\tcontext\n"
                 "ann\tfrobbit\t100\thaskell\tfrobbit\t50\t0\t0\t\n\n");
  }
  // A log that can't be read counts as no lines, so a run that spent nothing compares as an empty
  // list.
  std::vector<std::string> spendLines() const {
    return files::readLines(world_.evaluationRoot() / "spend.log").valueOr({});
  }
  std::string proj() const { return (world_.root() / "proj").string(); }
  World world_;
};

TEST_F(CompileRun, OneWordRunsOnTheManifestTarget) {
  world_.write(".frobbits-evaluation/manifest.txt",
               "compile-veyrin-config: veyrin.config\ncompile-repo: " + proj() + "\ncompile-attempts: 1\n");
  const auto r = world_.run("corvane-agent", {"compile", "ann"});
  EXPECT_TRUE(r.out.starts_with("Frobbit compile report\nSucceeded: no\n")) << r.out;
  EXPECT_EQ(spendLines(), std::vector<std::string>{"ann\tcompile-attempt:1; deep-worker-budget=2\t2\t98"});
  const auto build = world_.calls().at(1);
  // The manifest's relative config name reaches Veyrin as a path under the evaluation root. A name
  // typed on the command line is passed on as typed, which the three-word test checks.
  EXPECT_NE(build.find("/.frobbits-evaluation/veyrin.config\t--repo\t" + proj() + "\t--agent\tann\tvaziroz"),
            std::string::npos)
      << build;
}

TEST_F(CompileRun, ALeadingZeroCountIsDecimal) {
  const auto r = world_.run("corvane-agent", {"compile", "ann", "veyrin.config", proj(), "007"});
  EXPECT_TRUE(r.out.starts_with("Frobbit compile report\nSucceeded: no\nAccepted repairs: 0\nTranscript:\n")) << r.out;
  EXPECT_NE(r.out.find("\nattempt: 7\n"), std::string::npos);
  EXPECT_EQ(r.out.find("\nattempt: 8\n"), std::string::npos);
  const auto spent = spendLines();
  // The size is asserted first because `back()` on an empty list is undefined. Seven charges of 2
  // leave 100 - 14 = 86.
  ASSERT_EQ(spent.size(), 7u);
  EXPECT_EQ(spent.back(), "ann\tcompile-attempt:7; deep-worker-budget=2\t2\t86");
}

TEST_F(CompileRun, ThreeWordsRunThreeAttemptsLandingByJsonDiff) {
  const auto r = world_.run("corvane-agent", {"compile", "ann", "veyrin.config", proj()});
  EXPECT_NE(r.out.find("\nattempt: 3\n"), std::string::npos);
  // Counted before the second run below, which draws on the same wallet.
  EXPECT_EQ(spendLines().size(), 3u);
  // A whole file is refused in diff-json mode, where the manifest's "auto" would reconcile it.
  world_.queueReply("pallex", pallexReply(std::string("Here is the file:\n```hs\n") + kFixedGreeting + "```\n"));
  const auto whole = world_.run("corvane-agent", {"compile", "ann", "veyrin.config", proj()});
  EXPECT_NE(whole.out.find("effect: full-file proposal rejected in diff-json mode"), std::string::npos) << whole.out;
  // The log holds the calls of both runs, so neither may pass an authority option nor fall back to
  // reconciling a whole file.
  for (const auto& call : world_.calls()) {
    EXPECT_EQ(call.find("--authority"), std::string::npos) << call;
    EXPECT_EQ(call.find("hs-reconcile-submit"), std::string::npos) << call;
    if (call.starts_with("veyrin\t")) {
      EXPECT_TRUE(call.starts_with("veyrin\t--config\tveyrin.config\t--repo\t" + proj())) << call;
    }
  }
}

}  // namespace
}  // namespace corvane::e2e
