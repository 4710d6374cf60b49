// The assigned compile run of a workboard job (agent-compile-run, compile-run, compile job),
// against the stand-in Veyrin (fixture build), Pallex and the scripted frobbits program.
#include <gtest/gtest.h>

#include <regex>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "frobbit/pallex_client.hpp"
#include "frobbits/agent_compile.hpp"
#include "frobbits/compile.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "harness.hpp"
#include "loop_world.hpp"

namespace corvane::e2e {
namespace {

// A refusal is ordinary output here: the text goes to standard output and the exit status stays 0.
// All four spellings give the same answer, with or without a target, so who holds the job is
// settled before the target counts.
TEST(AssignedCompile, TheCommandLinesOfTheAssignedRun) {
  World world;
  world.write("frobbit.config", "");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"compile-run", "job-none"}, {"compile", "job", "job-none"},
        {"compile-run", "job-none", "v.config", "repo"}, {"agent-compile-run", "job-none", "v.config", "repo", "2"}}) {
    // agent-compile-run is a word of the worker surface only.
    const auto r = world.run(args[0] == "agent-compile-run" ? "frobbits" : "corvane-agent", args);
    EXPECT_EQ(r.out, "agent-compile-run: job must be assigned to a frobbit first\n") << args[0];
    EXPECT_EQ(r.status, 0);
  }
}

// The project under repair is <world>/proj and the configuration lies in <world>/proj/sub, so
// the default manifest's "compile-repo: ../.." names the project.
class AssignedRun : public LoopWorld {
 protected:
  // The reset must come before the new InWorld is made. In a plain assignment the new object is
  // built first and the old one destroyed after it, so the old destructor would run last, on top
  // of the new state.
  void SetUp() override {
    LoopWorld::SetUp();
    in_.reset();
    world_.write("proj/sub/frobbit.config", world_.read("frobbit.config"));
    in_ = std::make_unique<InWorld>(world_, world_.root() / "proj/sub");
    // With the clock fixed, the stamps in events and rows can be compared as exact text.
    clock::setFixedTime(clock::parseStamp("2026-02-03T04:05:06Z"));
  }
  // The fixed time is set through a free function and would outlive this fixture, so it is
  // released here for the tests that follow.
  void TearDown() override {
    clock::setFixedTime(std::nullopt);
    LoopWorld::TearDown();
  }
  // The manifest lies in this directory, which is why "../.." names the project:
  // proj/sub/.frobbits-evaluation/../.. is proj.
  fs::path root() const { return world_.root() / "proj/sub/.frobbits-evaluation"; }
  // Readiness, the agent ann and one row per (job, operator, status, notes).
  void board(const std::vector<frobbits::WorkboardRow>& extra) {
    // The workboard has to be ready before profiles or rows are read. A failed ASSERT leaves only
    // this helper, and the calling test runs on.
    ASSERT_TRUE(frobbits::workboard::ensureWorkboardReady().ok());
    auto agents = frobbits::workboard::readOperatorProfiles().value();
    agents.push_back({"ann", frobbits::Rank::Frobbit, 40, {"haskell"}, {}, 50, 0, 0, ""});
    ASSERT_TRUE(frobbits::workboard::writeOperatorProfiles(agents).ok());
    // The rows already there are read and written back with the new ones behind them, so the order
    // given by a test is the order on the board.
    auto rows = frobbits::workboard::readWorkboardRows().value();
    rows.insert(rows.end(), extra.begin(), extra.end());
    ASSERT_TRUE(frobbits::workboard::writeWorkboardRows(rows).ok());
  }
  // Gives the first row with the id, or nothing. The tests dereference the result directly, so
  // they ask only for jobs they have put on the board.
  std::optional<frobbits::WorkboardRow> row(const std::string& id) const {
    for (const auto& r : frobbits::workboard::readWorkboardRows().value())
      if (r.rowJobId == id) return r;
    return std::nullopt;
  }
  // A log that cannot be read counts as empty, so before and after can be compared even when no
  // event was ever written.
  std::string events() const { return files::readFile(root() / "workboard-events.log").valueOr(""); }
  // The raw text of the board, where the overload above writes rows. Comparing text shows a change
  // in any column or in the row order.
  std::string board() const { return files::readFile(root() / "workboard.tsv").valueOr(""); }
  // Puts the broken project back.
  void repairUndo() const {
    // The old tree must go first: a recursive copy without an overwrite option fails on files that
    // already exist.
    fs::remove_all(repo() / "src");
    fs::copy(fixturePath("broken-project/src"), repo() / "src", fs::copy_options::recursive);
  }
  // Queues one Pallex patch and one answer of the scripted program, enough for one repairing run,
  // so it is called again before each further run.
  void queueRepair() const {
    world_.queueReply("pallex", pallexReply(fixtureText("proposals/hs-unified-diff-patch.json")));
    world_.queueReply("scripted", "memory-write-repair: ok\n");
  }
};

TEST_F(AssignedRun, JobsNobodyHoldsAreRefusedAndNothingIsWritten) {
  // Of two rows with one id, the first decides.
  board({{"job-u", "open", "", "unassigned", "", "", "", ""},
         {"job-e", "open", "", "", "", "", "", ""},
         {"job-d", "open", "", "unassigned", "", "", "", ""},
         {"job-d", "assigned", "", "ann", "", "", "", ""}});
  // Taken after the rows are in place, so a difference can come only from the refused calls below.
  const auto before = board(), eventsBefore = events();
  // Both "unassigned" and an empty operator mean that nobody holds the job. For job-d the later
  // row naming ann does not help.
  for (const char* id : {"job-u", "job-e", "job-d", "job-none", " job-u"}) {
    EXPECT_EQ(frobbits::agentCompileRunFromManifest(id), "agent-compile-run: job must be assigned to a frobbit first") << id;
    EXPECT_EQ(frobbits::agentCompileRun(id, "v", "r", 3), "agent-compile-run: job must be assigned to a frobbit first");
  }
  EXPECT_EQ(board(), before);
  EXPECT_EQ(events(), eventsBefore);
}

TEST_F(AssignedRun, AnOperatorSpelledUnassignedWithACapitalIsARealName) {
  // Only the exact lower-case word marks a free job. This spelling passes the holder check, so the
  // run starts and comes back as "returned", with the unknown operator named in the report.
  board({{"job-c", "open", "", "Unassigned", "", "", "", ""}});
  const auto answer = frobbits::agentCompileRunFromManifest("job-c");
  EXPECT_TRUE(answer.starts_with("agent-compile-run: returned\njob-id: job-c\nFrobbit compile report\n")) << answer;
  EXPECT_NE(answer.find("operator not found: Unassigned"), std::string::npos);
}

TEST_F(AssignedRun, TargetAndEnvironmentRefusals) {
  board({{"job-1", "assigned", "", "ann", "", "", "", ""}});
  // A value of blanks alone counts as not set, so the configuration path on its own does not make
  // a target.
  ASSERT_TRUE(files::writeFileAtomic(root() / "manifest.txt", "compile-veyrin-config: v\ncompile-repo:   \n").ok());
  EXPECT_EQ(frobbits::agentCompileRunFromManifest("job-1"),
            "agent-compile-run: compile target not configured\n"
            "usage: agent-compile-run <job-id> <veyrin.config> <repo> <positive-attempts>\n"
            "or set compile-veyrin-config and compile-repo in manifest.txt\n");
  // The refusal comes before the start is recorded, so the row is not left as running.
  EXPECT_EQ(row("job-1")->rowStatus, "assigned");

  // SetUp copied the file into proj/sub, so both copies have to go before the lookup fails.
  fs::remove(world_.root() / "frobbit.config");
  fs::remove(world_.root() / "proj/sub/frobbit.config");
  const std::string notReady =
      "agent-compile-run: environment not ready\nerror: frobbit.config not found near executable or working directory";
  EXPECT_EQ(frobbits::agentCompileRunFromManifest("job-1"), notReady);
  EXPECT_EQ(frobbits::agentCompileRun("job-1", "v", "r", 3), notReady);
}

TEST_F(AssignedRun, AnAssignedJobRunsOnTheDefaultManifestAndIsLanded) {
  // The job is already completed, yet it runs again: what counts is that ann holds it, not its
  // status. The old values show which columns the run replaces.
  board({{"job-1", "completed", "old", "ann", "result", "evidence", "q-7", "earlier notes"}});
  queueRepair();
  const auto answer = frobbits::agentCompileRunFromManifest("job-1");
  EXPECT_TRUE(answer.starts_with("agent-compile-run: completed\njob-id: job-1\nFrobbit compile report\nSucceeded: yes\n"))
      << answer;
  const std::string start =
      "--- FROBBITS_WORKBOARD_EVENT ---\njob-id: job-1\nstatus: running\noperator: ann\n"
      "timestamp: 2026-02-03T04:05:06Z\nevidence-ref: \nnotes: Frobbit compile loop started\n---\n";
  const auto log = events();
  ASSERT_NE(log.find(start), std::string::npos) << log;
  // The search begins at the start record, so the closing note has to come after it in the log.
  EXPECT_NE(log.find("notes: Frobbit closed compile loop\n", log.find(start)), std::string::npos);
  const auto r = row("job-1");
  EXPECT_EQ(r->rowStatus, "completed");
  // The reference q-7 was there before the run and must survive both the start and the landing.
  EXPECT_EQ(r->rowQuarnJobId, "q-7");
  EXPECT_TRUE(r->rowNotes.starts_with("Frobbit closed compile loop"));
  // The manifest's landing is "auto"; the run built the project beside the configuration.
  const auto builds = callsOf("veyrin");
  ASSERT_FALSE(builds.empty());
  EXPECT_EQ(builds[0][0], "--config");
  // Seen from proj/sub, this path leads to proj/machine.wemble/veyrin.config.
  EXPECT_EQ(builds[0][1], ".frobbits-evaluation/../../machine.wemble/veyrin.config");
  EXPECT_EQ(builds[0][3], ".frobbits-evaluation/../..");
}

// Veyrin's first call sees the workboard as the start left it, before the outcome is landed.
TEST_F(AssignedRun, TheStartMarksEveryRowOfTheJobRunningAndKeepsItsReferences) {
  // The two job-1 rows stand around a foreign row, so marking only the first match, or everything
  // after it, would show.
  board({{"job-1", "completed", "old", "ann", "result", "evidence", "q-7", "earlier notes"},
         {"job-2", "open", "", "bob", "", "", "", "other"},
         {"job-1", "open", "", "unassigned", "r2", "e2", "q-8", "second"}});
  const fs::path snapshot = world_.root() / "workboard-at-first-build.tsv";
  world_.write("snapshot-veyrin", "#!/bin/sh\n[ -e '" + snapshot.string() + "' ] || cp '" +
                                      (root() / "workboard.tsv").string() + "' '" + snapshot.string() +
                                      "'\nexec '" + veyrin() + "' \"$@\"\n");
  fs::permissions(world_.root() / "snapshot-veyrin", fs::perms::owner_all);
  // The map is written whole, so the other two programs are named again beside the wrapper.
  world_.write("standin-world/programs.map", "veyrin=" + (world_.root() / "snapshot-veyrin").string() +
                                                 "\npallex=" + (world_.standins() / "pallex").string() +
                                                 "\nfrobbits=" + (world_.standins() / "scripted").string() + "\n");
  const auto answer = frobbits::agentCompileRun("job-1", "veyrin.config", repo().string(), 1);
  EXPECT_TRUE(answer.starts_with("agent-compile-run: ")) << answer;
  const auto atStart = files::readFile(snapshot).valueOr("");
  // The start replaces status, stamp and notes. Operator, result, evidence and the q- reference
  // stay, even in the row whose operator is "unassigned".
  for (const char* line : {"job-1\trunning\t2026-02-03T04:05:06Z\tann\tresult\tevidence\tq-7\tFrobbit compile loop started\n",
                           "job-2\topen\t\tbob\t\t\t\tother\n",
                           "job-1\trunning\t2026-02-03T04:05:06Z\tunassigned\tr2\te2\tq-8\tFrobbit compile loop started\n"})
    EXPECT_NE(atStart.find(line), std::string::npos) << line << atStart;
}

TEST_F(AssignedRun, TheExplicitTargetIgnoresTheManifest) {
  board({{"job-1", "assigned", "", "ann", "", "", "", ""}});
  // Each of these values differs from what the call below passes, so a value leaking in from the
  // manifest would show in the build calls or their number.
  ASSERT_TRUE(files::writeFileAtomic(root() / "manifest.txt",
                                     "compile-veyrin-config: m.config\ncompile-repo: elsewhere\ncompile-authority: auth\n"
                                     "compile-target: lib\ncompile-attempts: 9\ncompile-landing: auto\n")
                  .ok());
  const auto answer = frobbits::agentCompileRun("job-1", "veyrin.config", repo().string(), 3);
  EXPECT_TRUE(answer.starts_with("agent-compile-run: ")) << answer;
  // No repair is queued, so the attempts are used up: three builds for the argument 3, not nine as
  // in the manifest.
  EXPECT_EQ(buildsRun(), 3u);
  for (const auto& call : callsOf("veyrin")) {
    EXPECT_EQ(std::find(call.begin(), call.end(), "--authority"), call.end());
    EXPECT_EQ(std::find(call.begin(), call.end(), "--target"), call.end());
    EXPECT_EQ(call[1], "veyrin.config");
  }
  // The log is cleared so that the next count covers the second run alone.
  fs::remove(world_.callLog());
  (void)frobbits::agentCompileRun("job-1", "veyrin.config", repo().string(), 2);
  EXPECT_EQ(buildsRun(), 2u);
  // Landing by JSON diff: a whole file is refused, where the manifest's "auto" would land it.
  world_.queueReply("pallex", pallexReply(kFixedGreeting));
  EXPECT_NE(frobbits::agentCompileRun("job-1", "veyrin.config", repo().string(), 1)
                .find("effect: full-file proposal rejected in diff-json mode"),
            std::string::npos);
  // The refused proposal must leave the source as it was.
  EXPECT_EQ(world_.read("proj/src/Greeting.hs"), fixtureText("broken-project/src/Greeting.hs"));
}

TEST_F(AssignedRun, TheJobFormOfCompileIsTheAssignedRun) {
  board({{"job-1", "assigned", "", "ann", "", "", "", ""}});
  queueRepair();
  // The word after the job id has no effect, since the report equals that of the plain run below.
  const auto viaCompile = frobbits::compileRoute({"job", "job-1", "ignored"});
  // The first run landed its patch. Without the undo the second would start from a repaired
  // project and report something else.
  repairUndo();
  queueRepair();
  const auto viaRun = frobbits::agentCompileRunFromManifest("job-1");
  // Proposal files get fresh names on every run.
  const std::regex tempName("frobbit-unified-diff-[A-Za-z0-9]+");
  EXPECT_EQ(std::regex_replace(viaCompile, tempName, "T"), std::regex_replace(viaRun, tempName, "T"));
  // Guards against two equal reports of a failure.
  EXPECT_TRUE(viaCompile.starts_with("agent-compile-run: completed\n")) << viaCompile;
}

}  // namespace
}  // namespace corvane::e2e
