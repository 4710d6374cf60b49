/*
 * The tests follow the workboard's evaluation root from its first preparation through seeding, row
 * updates and event logging, down to several processes using it at once. Preparation has to come
 * before work on the board: it creates the folders and files, seeds the agents and gives each
 * catalogue or submitted job a board row. The merged job list then combines those jobs with the
 * status held on the board. A separate table covers how a collected result text is turned into a
 * job status.
 */
#include "frobbits/workboard/environment.hpp"

#include <gtest/gtest.h>

#include <map>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "forked_together.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::ScratchWorld;

// Has no line end, unlike the header below, which includes one.
const std::string kWorkboardHeader = "job-id\tstatus\tupdated\toperator\tresult-ref\tevidence-ref\tquarn-job-id\tnotes";
const std::string kDynamicHeader = "job-id\trank\treward\tcall-budget\trisk\tskills\ttitle\tdeliverable\n";

// The fallback text makes a missing file show up as a plain mismatch instead of ending the test.
std::string read(const fs::path& p) { return corvane::files::readFile(p).valueOr("<missing>"); }

// Every regular file below the folder with its contents (lock files left out).
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  // Keys are paths relative to the folder, so two snapshots are equal only if no file was added,
  // removed or changed.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() != ".lock")
      files[fs::relative(e.path(), dir).string()] = read(e.path());
  return files;
}

// Gives each test a configuration but no evaluation root, so a test decides itself whether to
// prepare the root or to write single files.
class Environment : public ::testing::Test {
 protected:
  void SetUp() override { world_.write("frobbit.config", "runtime=r\n"); }
  fs::path root() const { return world_.root() / ".frobbits-evaluation"; }
  ScratchWorld world_;
};

TEST_F(Environment, ReadinessPreparesAFreshRootOnce) {
  const auto ready = ensureWorkboardReady();
  ASSERT_TRUE(ready) << ready.error();
  // The returned path is relative to the working directory, whereas root() starts from the scratch
  // folder.
  EXPECT_EQ(ready.value(), "./.frobbits-evaluation");
  EXPECT_TRUE(fs::is_directory(root() / "evidence"));
  EXPECT_TRUE(fs::is_directory(root() / "returns"));
  EXPECT_TRUE(fs::is_regular_file(root() / "manifest.txt"));

  const std::string board = read(root() / "workboard.tsv");
  EXPECT_TRUE(board.starts_with(kWorkboardHeader + "\ngan-plan-001\topen\t\t\t\t\t\tcatalog-seed\n"));
  EXPECT_TRUE(board.ends_with("bounty-json-lines-001\topen\t\t\t\t\t\tcatalog-seed\n\n"));
  // One row for each of the 18 catalogue jobs; later counts in this file build on this number.
  EXPECT_EQ(readWorkboardRows()->size(), 18u);
  EXPECT_EQ(readOperatorProfiles().value(), seedAgents());
  // These stores start with their header line alone.
  for (const auto& [name, header] : std::map<std::string, std::string>{
           {"workflow-workboard-links.tsv", "job-id\tworkflow-id\tstamp"},
           {"firm-academy-attempts.tsv", "firm-id\tcurriculum-id\tworkflow-id\tstatus\tevidence-ref\tstamp"},
           {"design-notebook.tsv", "entry-id\tkind\tstatus\tworkflow\tevidence\tsupersedes\tcontent\thash\tstamp"}})
    EXPECT_EQ(read(root() / name), header + "\n") << name;
  for (const char* name : {"workflows.tsv", "workflow-stages.tsv", "workflow-plans.tsv", "workflow-transitions.tsv"})
    EXPECT_TRUE(read(root() / name).ends_with("\n")) << name;
  EXPECT_TRUE(read(root() / "workflow-transitions.tsv").starts_with("transition-id\tworkflow-id\t"));

  // A second preparation must find everything in place and change no byte, since commands may run
  // it again on a root already in use.
  const auto before = snapshot(root());
  ASSERT_TRUE(ensureWorkboardReady());
  EXPECT_EQ(snapshot(root()), before);
}

TEST_F(Environment, SubmittedJobsGetOneSeedRowEach) {
  ASSERT_TRUE(ensureWorkboardReady());
  // A malformed board line disappears with the rewrite that adds the new row.
  const std::string board = read(root() / "workboard.tsv");
  // Cutting the last character removes the closing blank line, so the broken line follows directly
  // after the last row.
  world_.write(".frobbits-evaluation/workboard.tsv", board.substr(0, board.size() - 1) + "broken line\n\n");
  // "dyn-1" is submitted twice and has no board row yet, so each submission gets one: 18 + 2 = 20.
  // "gan-plan-001" already has its catalogue row and gets no second one.
  world_.write(".frobbits-evaluation/world-jobs.tsv",
               kDynamicHeader + "dyn-1\tfrobbit\t1\t2\t0\ta,b\tT\tD\n" + "dyn-1\tfrobbit\t1\t2\t0\t\tT\tD\n" +
                   "gan-plan-001\tvadire\t1\t2\t0\t\tT\tD\n");
  ASSERT_TRUE(ensureWorkboardReady());
  const auto rows = readWorkboardRows().value();
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[18], (WorkboardRow{"dyn-1", "open", "", "", "", "", "", "catalog-seed"}));
  EXPECT_EQ(rows[19].rowJobId, "dyn-1");
  EXPECT_EQ(read(root() / "workboard.tsv").find("broken"), std::string::npos);

  // The merged list shows the first row's status; a catalogue id submitted again is listed twice.
  ASSERT_TRUE(updateWorkboardJob("gan-plan-001", [](WorkboardRow r) {
    r.rowStatus = "assigned";
    return r;
  }));
  const auto merged = mergedJobsIO();
  // The merged list holds 18 catalogue jobs and then all three submitted rows, without removing
  // duplicates. Both entries for "gan-plan-001" take their status from the same board row.
  ASSERT_EQ(merged.size(), 21u);
  EXPECT_EQ(merged[0].jobStatus, "assigned");
  EXPECT_EQ(merged[20].jobId, "gan-plan-001");
  EXPECT_EQ(merged[20].jobStatus, "assigned");
  EXPECT_EQ(merged[18].jobSkills, (std::vector<std::string>{"a", "b"}));

  // A malformed submitted row stops readiness before the later steps; the merged list falls back.
  world_.write(".frobbits-evaluation/world-jobs.tsv", kDynamicHeader + "dyn-2\tfrobbit\t1\t2\t0\t\tT\t\n");
  // Readiness reports the bad row as an error, while the merged list has no way to report one and
  // returns the catalogue jobs alone.
  EXPECT_EQ(ensureWorkboardReady().error(), "invalid dynamic job row: dyn-2\tfrobbit\t1\t2\t0\t\tT\t");
  EXPECT_EQ(mergedJobsIO().size(), 18u);
}

TEST_F(Environment, RowUpdateAndEvents) {
  // Fixes the clock so that stamps in rows and events can be compared as exact text.
  corvane::clock::setFixedTime(corvane::clock::parseStamp("2024-05-06T07:08:09Z"));
  // Two rows share the id "x" to show that an update runs the callback on each matching row with
  // that row's own values, and leaves "y" alone.
  world_.write(".frobbits-evaluation/workboard.tsv",
               kWorkboardHeader + "\nx\topen\t\t\t\t\t\t\nx\tdone\t\t\t\t\t\t\ny\topen\t\t\t\t\t\t\n\n");
  ASSERT_TRUE(updateWorkboardJob("x", [](WorkboardRow r) {
    r.rowNotes = "seen " + r.rowStatus;
    r.rowUpdated = currentStamp();
    return r;
  }));
  const auto rows = readWorkboardRows().value();
  EXPECT_EQ(rows[0].rowNotes, "seen open");
  EXPECT_EQ(rows[1].rowNotes, "seen done");
  EXPECT_EQ(rows[1].rowUpdated, "2024-05-06T07:08:09Z");
  EXPECT_EQ(rows[2].rowNotes, "");

  const std::string boardBefore = read(root() / "workboard.tsv");
  // Ids are compared exactly, with neither case folding nor trimming. A miss is an error and
  // leaves the board file as it was.
  for (const char* other : {"X", " x", "x "})
    EXPECT_EQ(updateWorkboardJob(other, [](WorkboardRow r) { return r; }).error(),
              std::string("workboard job not found: ") + other);
  EXPECT_EQ(read(root() / "workboard.tsv"), boardBefore);

  // An event is a block of eight lines, so breaks in the notes must become blanks or they would
  // add lines to it. Empty values keep their label, and later events are appended after earlier
  // ones.
  ASSERT_TRUE(appendWorkboardEvent(currentStamp(), "x", "assigned", "", "", "line one\nline\ttwo"));
  ASSERT_TRUE(appendWorkboardEvent(currentStamp(), "y", "done", "bolt", "ev", "n"));
  EXPECT_EQ(read(root() / "workboard-events.log"),
            "--- FROBBITS_WORKBOARD_EVENT ---\njob-id: x\nstatus: assigned\noperator: \ntimestamp: 2024-05-06T07:08:09Z\n"
            "evidence-ref: \nnotes: line one line two\n---\n"
            "--- FROBBITS_WORKBOARD_EVENT ---\njob-id: y\nstatus: done\noperator: bolt\ntimestamp: 2024-05-06T07:08:09Z\n"
            "evidence-ref: ev\nnotes: n\n---\n");
  // The fixed time outlives this test unless it is cleared here.
  corvane::clock::setFixedTime(std::nullopt);
}

// The text is searched without regard to case for "status=done" or "status: done", and likewise
// for blocked; done wins when both occur. The spacing counts: "status = done" and "status:done"
// match neither form and give "returned", the result for anything unrecognised.
TEST(WorkboardOutcome, StatusTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"STATUS=DONE", "completed"},
      {"work status: done here", "completed"},
      {"status = done", "returned"},
      {"status:done", "returned"},
      {"status=blocked and status=done", "completed"},
      {"status: blocked", "blocked"},
      {"{\n\"output\": \"Status: Blocked\",\n\"verdict\": \"x\"\n}", "blocked"},
      // Only the output value is tested once there is one.
      {"{\n\"output\": \"all fine\",\n\"note\": \"status=done\"\n}", "returned"},
      // The first colon of the line decides what is read.
      {"\"verdict\": \"status=done\", \"output\": \"status=blocked\"", "completed"},
      // An output key without a quoted value makes the whole text the subject.
      {"\"output\": 7\nstatus=blocked", "blocked"},
      {"\xC3\x89TAT STATUS=DONE", "completed"},
      {"", "returned"},
  };
  for (const auto& [text, status] : cases) EXPECT_EQ(workboardOutcomeStatus(text), status) << text;
}

TEST(WorkboardOutcome, NoConfigurationCreatesNothing) {
  ScratchWorld world;
  const std::string notFound = "frobbit.config not found near executable or working directory";
  EXPECT_EQ(ensureWorkboardReady().error(), notFound);
  EXPECT_EQ(seedWorkboardFromCatalog().error(), notFound);
  EXPECT_EQ(updateWorkboardJob("gan-plan-001", [](WorkboardRow r) { return r; }).error(), notFound);
  EXPECT_EQ(appendWorkboardEvent("s", "j", "st", "o", "e", "n").error(), notFound);
  // The merged list still answers from the catalogue when there is no configuration.
  EXPECT_EQ(mergedJobsIO().size(), 18u);
  EXPECT_TRUE(fs::is_empty(world.root()));
}

// Eight commands at once on one fresh root: each prepares it and records its own job.
TEST_F(Environment, ConcurrentCommandsLoseNothing) {
  // Each process reports through its return value, where true becomes exit status 0. All eight
  // prepare the root, but each updates a different job, so a row without its assignment means that
  // one process overwrote another's board.
  const auto statuses = frobbits::testing::runForkedTogether(8, [](int i) {
    const std::string id = jobs()[i].jobId;
    bool ok = ensureWorkboardReady().ok();
    ok = ok && updateWorkboardJob(id, [&](WorkboardRow r) {
                 r.rowStatus = "assigned";
                 r.rowOperator = "op-" + std::to_string(i);
                 return r;
               }).ok();
    return ok && appendWorkboardEvent(currentStamp(), id, "assigned", "op-" + std::to_string(i), "", "n").ok();
  });
  EXPECT_EQ(statuses, std::vector<int>(8, 0));
  const auto rows = readWorkboardRows().value();
  // Still 18 rows: seeding at the same time must not add a job twice.
  ASSERT_EQ(rows.size(), 18u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(rows[i].rowStatus, "assigned") << i;
    EXPECT_EQ(rows[i].rowOperator, "op-" + std::to_string(i));
  }
  EXPECT_EQ(readOperatorProfiles().value(), seedAgents());
  const std::string events = read(root() / "workboard-events.log");
  std::size_t blocks = 0;
  // The marker and the job line are searched as one string, so a block that another process broke
  // into right after its marker is not counted.
  for (std::size_t at = 0; (at = events.find("--- FROBBITS_WORKBOARD_EVENT ---\njob-id: ", at)) != std::string::npos; ++at)
    ++blocks;
  EXPECT_EQ(blocks, 8u);
  // Eight blocks of eight lines each make 64.
  EXPECT_EQ(std::count(events.begin(), events.end(), '\n'), 64);
}

}  // namespace
}  // namespace frobbits::workboard
