// The road of one compile repair for a workboard job, through the built programs: a frobbit is
// assigned the job, `corvane-agent compile-run` runs the closed loop on the stand-in Veyrin and
// Pallex, and the outcome lands on the workboard. Every road, the failing ones included, answers
// in the command's own words and keeps every ledger row it does not own.
#include <gtest/gtest.h>

#include <functional>

#include "corvane/core/files.hpp"
#include "corvane/core/text.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Takes one assigned workboard job through `corvane-agent compile-run` and checks both the printed
// answer and the ledgers left on disk. The fixture builds the world and assigns the job to
// `wrench`; a table of roads then spoils or prepares one thing at a time and runs the command.
// Ledgers are not reset between roads, so each check compares the state just before a run with the
// state just after it. Refusals must leave the compared ledgers alone, while real runs must change
// the job's row, append events and a record, and keep the other rows. A last test covers a Veyrin
// that can't be started at all.
const char* const kJob = "gan-compile-001";
const char* const kRefused = "agent-compile-run: job must be assigned to a frobbit first\n";
const char* const kNotConfigured =
    "agent-compile-run: compile target not configured\n"
    "usage: agent-compile-run <job-id> <veyrin.config> <repo> <positive-attempts>\n"
    "or set compile-veyrin-config and compile-repo in manifest.txt\n\n";

// Wraps a text as a Pallex answer. Trailing line feeds are cut first so that the count lines
// follow directly: "x\n\n" gives "artifact: x", then "gearbox-count: 1", then "provider-calls: 1".
std::string pallexAnswer(std::string artifact) {
  while (!artifact.empty() && artifact.back() == '\n') artifact.pop_back();
  return "artifact: " + artifact + "\ngearbox-count: 1\nprovider-calls: 1\n";
}

// Copies the lines into owned strings, since callers pass a temporary straight from ledger() and
// keep the result to compare by index later.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  for (auto line : lineFeedLines(text)) out.emplace_back(line);
  return out;
}

// The prepare functions of the roads reach the fixture through a plain reference to this class,
// where protected members are out of their reach. That is why configure() and mapPrograms() are
// public, and they are const because that reference is const.
class CompileJobRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    configure();
    mapPrograms(true, true);
    fs::copy(fixturePath("broken-project"), world_.root() / "proj", fs::copy_options::recursive);
    world_.write("standin-world/veyrin/builder", "fixture\n");
    world_.write("standin-world/veyrin/build-rules.tsv",
                 files::readText(fixturePath("broken-project-build-rules.tsv")).value());
    // With the clock fixed, the event blocks can be compared as whole text, timestamps included.
    world_.setEnv("CORVANE_FIXED_TIME", "2026-02-03T04:05:06Z");
    // The command refuses jobs that have no frobbit, so the assignment comes first. It needs the
    // config and the program map written above, and a failure here keeps the test body from
    // running.
    const auto assigned = world_.run("corvane-agent", {"assign", "wrench", kJob});
    ASSERT_TRUE(assigned.out.starts_with("workboard-assign: ok\n")) << assigned.out;
  }

 public:
  // Called again before each road, because one road deletes frobbit.config.
  void configure() const {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()},
                        {"authority", "standin-world/programs.map"},
                        {"consumer", "corvane-agent"},
                        {"pallex-authority", "standin-world/programs.map"}});
  }
  // The resolver's map, with or without Veyrin and Pallex.
  void mapPrograms(bool veyrin, bool pallex) const {
    std::string map;
    if (veyrin) map += "veyrin=" + (world_.standins() / "veyrin").string() + "\n";
    if (pallex) map += "pallex=" + (world_.standins() / "pallex").string() + "\n";
    // The built frobbits program is used here, so a confirmed repair reaches the real memory
    // ledger, which is checked after the last road.
    map += "frobbits=" + (world_.bin() / "frobbits").string() + "\n";
    world_.write("standin-world/programs.map", map);
  }

 protected:
  std::string ledger(const std::string& name) const { return world_.read(fs::path(".frobbits-evaluation") / name); }

  World world_;
};

// One row of the table. Whether `transcript` is null decides which checks apply: null means a
// refusal that may write nothing, and a text means a run that must land on the workboard.
struct Road {
  const char* name;
  // May be empty when the road needs no change to the world, so it is tested before it is called.
  std::function<void(const CompileJobRoad&, const World&)> prepare;
  std::vector<std::string> args;
  const char* answer;      // the whole answer of a refusal, else its opening
  const char* transcript;  // a run: a piece of its transcript; a refusal: nullptr
  const char* status;      // a run: the job's status afterwards
};

TEST_F(CompileJobRoad, EveryRoadAnswersInItsOwnWordsAndKeepsEveryRow) {
  const std::string fixed = "module Greeting where\n\nsalutation :: String\nsalutation = \"Hello\"\n\n"
                            "greet :: String -> String\ngreet name = salutation ++ \", \" ++ name ++ \"!\"\n";
  const std::string diff = files::readText(fixturePath("proposals/hs-unified-diff-patch.json")).value();
  const std::vector<Road> roads = {
      {"no frobbit.config", [](const CompileJobRoad&, const World& w) { fs::remove(w.root() / "frobbit.config"); },
       {"compile-run", kJob, "veyrin.config", "proj"},
       "agent-compile-run: environment not ready\n"
       "error: frobbit.config not found near executable or working directory\n",
       nullptr, ""},
      {"job not assigned", nullptr, {"compile-run", "gan-compile-002", "veyrin.config", "proj"}, kRefused, nullptr, ""},
      {"no such job", nullptr, {"compile-run", "no-such-job"}, kRefused, nullptr, ""},
      {"manifest without a compile target",
       [](const CompileJobRoad&, const World& w) { w.write(".frobbits-evaluation/manifest.txt", "compile-attempts: 2\n"); },
       {"compile-run", kJob}, kNotConfigured, nullptr, ""},
      {"manifest without a compile target, job form",
       [](const CompileJobRoad&, const World& w) { w.write(".frobbits-evaluation/manifest.txt", "compile-repo: proj\n"); },
       {"compile", "job", kJob}, kNotConfigured, nullptr, ""},
      {"Veyrin missing", [](const CompileJobRoad& t, const World&) { t.mapPrograms(false, true); },
       {"compile-run", kJob, "veyrin.config", "proj"},
       "agent-compile-run: returned\njob-id: gan-compile-001\nFrobbit compile report\nSucceeded: no\n"
       "Accepted repairs: 0\nTranscript:\nfrobbit: Veyrin unavailable\n",
       "resolve-program-path failed for veyrin: resolver: no program named veyrin\n", "returned"},
      {"Pallex missing", [](const CompileJobRoad& t, const World&) { t.mapPrograms(true, false); },
       {"compile-run", kJob, "veyrin.config", "proj"},
       "agent-compile-run: returned\njob-id: gan-compile-001\nFrobbit compile report\nSucceeded: no\n",
       "pallex-proposal:\nresolve-program-path failed for pallex: resolver: no program named pallex\n"
       "veyrin-effect:\neffect: Pallex intelligence failed\n",
       "returned"},
      {"a build that never gets clean",
       [](const CompileJobRoad&, const World& w) {
         // Two replies are queued because this road allows two attempts and each one asks Pallex.
         // Neither reply contains a patch, so the build stays broken and the job is returned.
         for (int i = 0; i < 2; ++i) w.queueReply("pallex", pallexAnswer("the build looks fine to me"));
       },
       {"compile-run", kJob, "veyrin.config", "proj", "2"},
       "agent-compile-run: returned\njob-id: gan-compile-001\nFrobbit compile report\nSucceeded: no\n",
       "\nattempt: 2\nbuild-evidence:\n[1 of 2] Compiling Greeting ( src/Greeting.hs, nothing )\n\n"
       "src/Greeting.hs:7:14: error:\n",
       "returned"},
      {"repaired", [diff](const CompileJobRoad&, const World& w) { w.queueReply("pallex", pallexAnswer(diff)); },
       {"compile-run", kJob, "veyrin.config", "proj"},
       "agent-compile-run: completed\njob-id: gan-compile-001\nFrobbit compile report\nSucceeded: yes\n"
       "Accepted repairs: 1\n",
       "veyrin-effect:\nbuild: clean\nmemory-writeback: compile-confirmed\n", "completed"},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    // Config, map and project are put back because an earlier road may have removed or repaired
    // them.
    configure();
    mapPrograms(true, true);
    // The old tree has to go first: a recursive copy without an overwrite option fails on files
    // that already exist.
    fs::remove_all(world_.root() / "proj");
    fs::copy(fixturePath("broken-project"), world_.root() / "proj", fs::copy_options::recursive);
    // Saved before the road is prepared, since two roads overwrite the manifest. Both are
    // refusals, so restoring it in the refusal branch is enough.
    const std::string manifest = ledger("manifest.txt");
    if (road.prepare) road.prepare(*this, world_);
    // The snapshots are taken after the preparation and right before the run, so any difference
    // comes from the command alone.
    const auto board = lines(ledger("workboard.tsv"));
    const auto agents = lines(ledger("agents.tsv"));
    const std::string events = ledger("workboard-events.log"), records = ledger("evaluations.log");

    const auto run = world_.run("corvane-agent", road.args);
    // A refused or returned job is still an orderly answer, so the exit status is 0 on every road
    // in the table.
    EXPECT_EQ(run.status, 0) << run.err;
    if (!road.transcript) {
      EXPECT_EQ(run.out, road.answer);
      EXPECT_EQ(lines(ledger("workboard.tsv")), board);
      EXPECT_EQ(ledger("workboard-events.log"), events);
      EXPECT_EQ(ledger("evaluations.log"), records);
      EXPECT_EQ(lines(ledger("agents.tsv")), agents);
      world_.write(".frobbits-evaluation/manifest.txt", manifest);
      continue;
    }
    EXPECT_TRUE(run.out.starts_with(road.answer)) << run.out;
    EXPECT_NE(run.out.find(road.transcript), std::string::npos) << run.out;
    const auto evidence = run.out.find("\nevidence-ref: agent-compile-run-");
    ASSERT_NE(evidence, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nlanded: ok\n"), std::string::npos) << run.out;
    // The marker "\nevidence-ref: " is 15 characters long, so the name starts at evidence + 15 and
    // runs to the next line feed.
    const std::string evidenceRef = run.out.substr(evidence + 15, run.out.find('\n', evidence + 1) - evidence - 15);
    // The record id is the evidence name without its suffix: "agent-compile-run-X-transcript.txt"
    // gives "agent-compile-run-X". The same id must turn up in the job's row and in the evaluation
    // log.
    const std::string recordId = evidenceRef.substr(0, evidenceRef.size() - std::string("-transcript.txt").size());
    EXPECT_EQ(world_.read(fs::path(".frobbits-evaluation/evidence") / evidenceRef).empty(), false) << evidenceRef;

    // The job's row carries the outcome; every other row is as it was.
    const auto after = lines(ledger("workboard.tsv"));
    // Rows are compared by index below, so a lost or added row has to stop the test here.
    ASSERT_EQ(after.size(), board.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (!after[i].starts_with(std::string(kJob) + "\t")) {
        EXPECT_EQ(after[i], board[i]);
        continue;
      }
      EXPECT_TRUE(after[i].starts_with(std::string(kJob) + "\t" + road.status + "\t" + recordId + "\twrench\t"))
          << after[i];
      EXPECT_TRUE(after[i].ends_with("\t" + evidenceRef + "\t\tFrobbit closed compile loop; profile-applied"))
          << after[i];
    }
    // Two event blocks follow the earlier ones: the start and the outcome.
    EXPECT_EQ(ledger("workboard-events.log"),
              events + "--- FROBBITS_WORKBOARD_EVENT ---\njob-id: gan-compile-001\nstatus: running\noperator: wrench\n"
                       "timestamp: 2026-02-03T04:05:06Z\nevidence-ref: \nnotes: Frobbit compile loop started\n---\n"
                       "--- FROBBITS_WORKBOARD_EVENT ---\njob-id: gan-compile-001\nstatus: " +
                           road.status + "\noperator: wrench\ntimestamp: 2026-02-03T04:05:06Z\nevidence-ref: " +
                           evidenceRef + "\nnotes: Frobbit closed compile loop\n---\n");
    // One record more; the profiles keep their rows and only wrench's changes.
    const std::string nowRecords = ledger("evaluations.log");
    EXPECT_TRUE(nowRecords.starts_with(records));
    // The search starts where the old text ended, so a record left by an earlier road can't
    // satisfy it.
    EXPECT_NE(nowRecords.find("record-id: " + recordId, records.size()), std::string::npos);
    const auto nowAgents = lines(ledger("agents.tsv"));
    ASSERT_EQ(nowAgents.size(), agents.size());
    for (std::size_t i = 0; i < agents.size(); ++i) {
      if (!agents[i].starts_with("wrench\t")) {
        EXPECT_EQ(nowAgents[i], agents[i]);
      }
    }
    // Checked in both directions: a completed job must leave exactly the repaired source, and a
    // returned one must not.
    EXPECT_EQ(world_.read("proj/src/Greeting.hs") == fixed, std::string(road.status) == "completed");
  }
  EXPECT_NE(ledger("memory/repair-summaries.tsv").find("compile-confirmed"), std::string::npos);
}

// A Veyrin that the resolver names but that cannot be started ends the command with the
// start failure; the job it had marked running is left failed with the reason, not running.
TEST_F(CompileJobRoad, AnUnstartableSiblingLeavesTheJobFailedNotRunning) {
  // The resolver can name this path, but a plain text file can't be started as a program, so the
  // failure comes from the start and not from the lookup.
  world_.write("app/broken-veyrin", "not a program\n");
  std::string map = "veyrin=" + (world_.root() / "app" / "broken-veyrin").string() + "\n";
  map += "pallex=" + (world_.standins() / "pallex").string() + "\n";
  world_.write("standin-world/programs.map", map);
  world_.write("proj/veyrin.config", "");
  const auto run = world_.run("corvane-agent", {"compile-run", kJob, "proj/veyrin.config", "proj", "1"});
  // Unlike the refusals and returned jobs above, a sibling that can't be started makes the command
  // exit with 1 and report on standard error.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot start"), std::string::npos) << run.err;
  // Guards the loop: without it the test would pass if the job's row had vanished.
  bool seen = false;
  for (const auto& row : lines(ledger("workboard.tsv"))) {
    if (!row.starts_with(std::string(kJob) + "\t")) continue;
    seen = true;
    // The third column holds the fixed time here, where a finished run has its record id.
    EXPECT_TRUE(row.starts_with(std::string(kJob) + "\tfailed\t2026-02-03T04:05:06Z\twrench\t")) << row;
    EXPECT_NE(row.find("Frobbit compile loop ended: cannot start"), std::string::npos) << row;
  }
  EXPECT_TRUE(seen);
  EXPECT_NE(ledger("workboard-events.log").find("status: failed\noperator: wrench\n"), std::string::npos);
}

}  // namespace
}  // namespace corvane::e2e
