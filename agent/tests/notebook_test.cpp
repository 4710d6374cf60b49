/*
 * Checks the design notebook, a TAB-separated ledger that is rewritten as a whole when a note is
 * recorded. A new note goes directly under the header, replaces an older row of the same id and
 * marks the note it names as superseded. Reading feeds the listing, sorted by stamp, and the ring
 * candidates, which are filtered by the query and take their trust from the note and the workflow
 * ledger. Further tests pin that a record reads the ledger under its lock and that a failed
 * rewrite leaves the old file in place.
 */
#include "frobbits/notebook.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <fstream>
#include <thread>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "corvane/core/text.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "scratch_world.hpp"

namespace frobbits {
namespace {

using frobbits::testing::ScratchWorld;
namespace fs = std::filesystem;

const std::string kNotFound = "frobbit.config not found near executable or working directory";

// The fields follow the order id, kind, status, workflow, evidence, supersedes, content, hash,
// stamp. The hash "1" is not computed from the content, so a test that sees it knows the stored
// value was passed on.
NotebookEntry entry(std::string id, std::string stamp = "2026-01-01T00:00:00Z") {
  return {std::move(id), "design", "active", "none", "none", "none", "text", "1", std::move(stamp)};
}

// Recording needs both the configuration and the clock set here; the fixed stamp lets whole rows
// be compared. The clock is released in TearDown because it is not held by the fixture.
class Notebook : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.write("frobbit.config", "runtime=r\n");
    corvane::clock::setFixedTime(corvane::clock::parseStamp("2026-05-06T07:08:09Z"));
  }
  void TearDown() override { corvane::clock::setFixedTime(std::nullopt); }
  fs::path ledger() const { return world_.root() / ".frobbits-evaluation/design-notebook.tsv"; }
  std::string text() const { return corvane::files::readFile(ledger()).valueOr("<missing>"); }
  void writeLedger(const std::string& body) const { world_.write(".frobbits-evaluation/design-notebook.tsv", body); }
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    // The text is kept in a local so that lines pointing into it stay valid until they are copied
    // out.
    const std::string whole = text();
    for (const auto line : corvane::lineFeedLines(whole)) out.emplace_back(line);
    return out;
  }
  ScratchWorld world_;
};

TEST(NotebookRows, ParseAndRender) {
  EXPECT_EQ(notebookHeader.size(), 68u);
  // A row needs exactly nine cells, but they may be empty: eight TABs alone make an entry. A TAB
  // after the ninth cell opens a tenth and spoils the row.
  const struct {
    const char* name;
    std::string line;
    bool entry;
  } cases[] = {
      {"nine cells", "a\tb\tc\td\te\tf\tg\th\ti", true},
      {"eight cells", "a\tb\tc\td\te\tf\tg\th", false},
      {"ten cells", "a\tb\tc\td\te\tf\tg\th\ti\tj", false},
      {"a TAB after the last cell", "a\tb\tc\td\te\tf\tg\th\ti\t", false},
      {"the header line", notebookHeader, false},
      // Only the whole header line is the header: a note of that id still reads back.
      {"a note whose id is entry-id", "entry-id\tdesign\tactive\tnone\tnone\tnone\tx\t1\ts", true},
      {"empty cells", "\t\t\t\t\t\t\t\t", true},
      {"empty line", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parseEntry(c.line).has_value(), c.entry) << c.name;

  NotebookEntry tabs = entry("n");
  tabs.notebookContent = "a\tb\nc\rd";
  EXPECT_EQ(renderEntry(tabs), "n\tdesign\tactive\tnone\tnone\tnone\ta b c d\t1\t2026-01-01T00:00:00Z");
  // Cleaning cannot be undone: TAB, line feed and carriage return all come back as blanks, so the
  // entry read back equals this one and not the original.
  NotebookEntry blanks = tabs;
  blanks.notebookContent = "a b c d";
  EXPECT_EQ(parseEntry(renderEntry(tabs)), blanks);
  const NotebookEntry empty{};
  EXPECT_EQ(parseEntry(renderEntry(empty)), empty);
  // Searching backwards from position 0 can match at the very start only, which makes this a
  // prefix test.
  EXPECT_EQ(corvane::textform::show(entry("n")).rfind("NotebookEntry {notebookId = \"n\", notebookKind = ", 0), 0u);
}

TEST(NotebookStore, WithoutConfiguration) {
  ScratchWorld world;
  EXPECT_EQ(readNotebook().error(), kNotFound);
  EXPECT_EQ(notebookRoute(), "notebook: unavailable\nerror: " + kNotFound);
  EXPECT_EQ(notebookRecordRoute({"n", "k", "w", "e", "s", "c"}), "notebook-record: unavailable\nerror: " + kNotFound);
  // The candidate list cannot carry an error, so a missing configuration looks the same as no
  // matching notes.
  EXPECT_TRUE(notebookCandidates(ring::defaultMemoryQuery("x")).empty());
  EXPECT_TRUE(fs::is_empty(world.root()));
}

TEST_F(Notebook, ReadingCreatesTheLedgerAndListsOldestFirst) {
  EXPECT_EQ(notebookRoute(), "design-notebook:\n");
  EXPECT_EQ(text(), notebookHeader + "\n");
  // An absent ledger is created with its header, but an existing empty one is read as empty and
  // left untouched.
  writeLedger("");
  EXPECT_EQ(notebookRoute(), "design-notebook:\n");
  EXPECT_EQ(text(), "");

  // Stamps are compared as text. "2026-01-01" is the beginning of the two longer stamps and so
  // sorts before them, and those two, being equal, keep their order in the file. The blank line in
  // the ledger is passed over.
  NotebookEntry late = entry("late", "2026-02-01T00:00:00Z");
  NotebookEntry sameA = entry("same-a", "2026-01-01T00:00:00Z");
  NotebookEntry sameB = entry("same-b", "2026-01-01T00:00:00Z");
  NotebookEntry prefix = entry("prefix", "2026-01-01");
  writeLedger(notebookHeader + "\n" + renderEntry(late) + "\n\n" + renderEntry(sameA) + "\n" + renderEntry(sameB) +
              "\n" + renderEntry(prefix) + "\n");
  EXPECT_EQ(notebookRoute(), "design-notebook:\n" + renderDisplay(prefix) + "\n" + renderDisplay(sameA) + "\n" +
                                 renderDisplay(sameB) + "\n" + renderDisplay(late) + "\n");
  EXPECT_EQ(renderDisplay(entry("n-1")), "  n-1 kind=design status=active workflow=none evidence=none supersedes=none");
}

TEST_F(Notebook, RecordReplacesSupersedesAndRewrites) {
  // Five words are one too few. From the sixth on, the words are joined with blanks into the
  // content, as "keep it short" shows below.
  EXPECT_EQ(notebookRecordRoute({"n", "k", "w", "e", "s"}),
            "notebook-record expects <id> <kind> <workflow-or-none> <evidence-or-none> <supersedes-or-none> "
            "<content...>");
  EXPECT_FALSE(fs::exists(world_.root() / ".frobbits-evaluation"));

  EXPECT_EQ(notebookRecordRoute({"n-1", "design", "none", "none", "none", "keep", "it", "short"}),
            "notebook-record: ok\nentry-id: n-1\nkind: design\nworkflow: none\nhash: 1055666721609450146\n");
  const std::string first = rows().at(1);
  EXPECT_EQ(first, "n-1\tdesign\tactive\tnone\tnone\tnone\tkeep it short\t1055666721609450146\t2026-05-06T07:08:09Z");

  corvane::clock::setFixedTime(corvane::clock::parseStamp("2026-05-06T07:09:00Z"));
  ASSERT_EQ(notebookRecordRoute({"n-2", "snippet", "wf-1", "ev.txt", "n-1", "tab\there"}).rfind("notebook-record: ok\n", 0), 0u);
  auto now = rows();
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[0], notebookHeader);
  EXPECT_TRUE(now[1].starts_with("n-2\tsnippet\tactive\twf-1\tev.txt\tn-1\ttab here\t")) << now[1];
  auto superseded = first;
  // Being superseded changes the status cell alone: hash and stamp stay as first recorded,
  // although the clock has moved on since.
  superseded.replace(superseded.find("active"), 6, "superseded");
  EXPECT_EQ(now[2], superseded);

  // Hand-added lines the reader cannot take are gone after the next record; "none" marks nothing.
  world_.write(".frobbits-evaluation/design-notebook.tsv",
               text() + "\n" + "a\tb\tc\td\te\tf\tg\th\n" + renderEntry(entry("none")) + "\n");
  ASSERT_EQ(notebookRecordRoute({"n-3", "design", "none", "none", "none", "x"}).rfind("notebook-record: ok\n", 0), 0u);
  now = rows();
  // The header, n-3, n-2, n-1 and the note "none" remain; the blank line and the row of eight
  // cells were not carried over. The last row is still active although the record named "none" as
  // superseded.
  ASSERT_EQ(now.size(), 5u);
  EXPECT_TRUE(now[4].starts_with("none\tdesign\tactive\t")) << now[4];

  // Recording an id again puts the new note under the header and drops the old row.
  ASSERT_EQ(notebookRecordRoute({"n-1", "design", "none", "none", "n-1", "again"}).rfind("notebook-record: ok\n", 0), 0u);
  now = rows();
  ASSERT_EQ(now.size(), 5u);
  // The note names its own id as superseded, yet the new row is active: the old row is dropped and
  // the mark does not fall on its replacement.
  EXPECT_TRUE(now[1].starts_with("n-1\tdesign\tactive\tnone\tnone\tn-1\tagain\t")) << now[1];
  EXPECT_EQ(std::count_if(now.begin(), now.end(), [](const std::string& r) { return r.starts_with("n-1\t"); }), 1);

  // A note whose id is the header's first cell survives a record.
  ASSERT_EQ(notebookRecordRoute({"entry-id", "design", "none", "none", "none", "odd"}).rfind("notebook-record: ok", 0), 0u);
  // The second record matters: it reads and rewrites the ledger, so the row "entry-id" must pass
  // through the reader to survive.
  ASSERT_EQ(notebookRecordRoute({"n-4", "design", "none", "none", "none", "y"}).rfind("notebook-record: ok", 0), 0u);
  const auto notes = readNotebook().value();
  EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const NotebookEntry& e) { return e.notebookId == "entry-id"; }));
  EXPECT_NE(notebookRoute().find("\n  entry-id kind=design status=active"), std::string::npos);
}

TEST_F(Notebook, ARecordWaitsForTheLockAndKeepsANoteWrittenMeanwhile) {
  ASSERT_EQ(notebookRecordRoute({"n-1", "design", "none", "none", "none", "one"}).rfind("notebook-record: ok", 0), 0u);
  std::string report;
  std::thread record;
  {
    // The lock is taken before the thread starts, so the record cannot finish until this block
    // ends.
    auto lock = corvane::files::FileLock::acquire(ledger());
    ASSERT_TRUE(lock.ok());
    record = std::thread([&] { report = notebookRecordRoute({"n-3", "design", "none", "none", "none", "three"}); });
    // Gives the thread time to reach the lock. A slower thread would simply read the ledger later,
    // so the expectations hold either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto next = ledger().string() + ".next";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // rename puts it in the ledger's place. A record that had read the ledger before getting the
    // lock would lose n-2.
    std::ofstream(next) << text() << renderEntry(entry("n-2")) << "\n";
    fs::rename(next, ledger());
  }
  // The join stands outside the block because the thread needs the lock that the block holds.
  record.join();
  EXPECT_EQ(report.rfind("notebook-record: ok", 0), 0u);
  const auto notes = readNotebook().value();
  ASSERT_EQ(notes.size(), 3u);
  // The new note comes first and the others follow in file order; readNotebook does not sort by
  // stamp as the listing does.
  EXPECT_EQ(notes[0].notebookId, "n-3");
  EXPECT_EQ(notes[1].notebookId, "n-1");
  EXPECT_EQ(notes[2].notebookId, "n-2");
}

TEST_F(Notebook, AFailedRewriteLeavesTheLedgerWhole) {
  ASSERT_EQ(notebookRecordRoute({"n-1", "design", "none", "none", "none", "one"}).rfind("notebook-record: ok", 0), 0u);
  const std::string before = text();
  // A child whose files may not grow beyond the old ledger's size: the new ledger cannot be written.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the code under test has to handle.
    std::signal(SIGXFSZ, SIG_IGN);
    // The new ledger would hold the old row and 400 more characters, so it cannot fit. The limit
    // is set in the child and leaves the parent alone.
    const rlimit limit{before.size(), before.size()};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The exit codes tell the outcomes apart: 3 means the failed rewrite threw, 0 that the route
    // returned normally. The parent insists on 3.
    try {
      (void)notebookRecordRoute({"n-2", "design", "none", "none", "none", std::string(400, 'x')});
    } catch (const std::exception&) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(text(), before);
  // The failed attempt must not leave its temporary file beside the ledger either.
  for (const auto& e : fs::directory_iterator(ledger().parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(Notebook, CandidatesMatchAndCarryTrust) {
  workflow::AccelerateWorkflow done;
  done.workflowId = "wf-done";
  done.workflowState = workflow::WorkflowState::WorkflowCompleted;
  workflow::AccelerateWorkflow running = done;
  running.workflowState = workflow::WorkflowState::WorkflowRunning;
  workflow::AccelerateWorkflow noneDone = done;
  noneDone.workflowId = "none";

  const auto with = [](std::string status, std::string workflowId, std::string evidence) {
    NotebookEntry e = entry("n");
    e.notebookStatus = std::move(status);
    e.notebookWorkflow = std::move(workflowId);
    e.notebookEvidence = std::move(evidence);
    return e;
  };
  // The cases fix the order: superseded first, then a completed workflow, then evidence, else
  // proposed. Evidence counts unless it is empty or exactly "none". With {running, done} two
  // entries share one id and the completed one decides, though it is second. The workflow name
  // "none" has no special meaning: a completed workflow of that id confirms the note.
  const struct {
    const char* name;
    NotebookEntry note;
    std::vector<workflow::AccelerateWorkflow> workflows;
    ring::TrustClass trust;
  } trustCases[] = {
      {"superseded beats a completed workflow", with("superseded", "wf-done", "ev"), {done}, ring::TrustClass::TrustSuperseded},
      {"another case is no superseded", with("Superseded", "x", "ev"), {}, ring::TrustClass::TrustLanded},
      {"a completed workflow beats evidence none", with("active", "wf-done", "none"), {running, done},
       ring::TrustClass::TrustCompileConfirmed},
      {"a running workflow confirms nothing", with("active", "wf-done", "none"), {running}, ring::TrustClass::TrustProposed},
      {"empty evidence", with("active", "x", ""), {}, ring::TrustClass::TrustProposed},
      {"None is evidence", with("active", "x", "None"), {}, ring::TrustClass::TrustLanded},
      {"workflow none without a workflow of that id", with("active", "none", "ev"), {done}, ring::TrustClass::TrustLanded},
      {"workflow none with a workflow of that id", with("active", "none", "ev"), {noneDone},
       ring::TrustClass::TrustCompileConfirmed},
  };
  for (const auto& c : trustCases) EXPECT_EQ(entryTrust(c.workflows, c.note), c.trust) << c.name;

  // The stored hash "1" becomes the content hash, and workflow, evidence and supersedes make up
  // the hint.
  const auto candidate = entryCandidate({}, entry("n-1"));
  EXPECT_EQ(candidate, (ring::MemoryCandidate{{ring::SourceClass::SourceAcceleratePlan, "notebook/n-1", "1",
                                               ring::TrustClass::TrustProposed},
                                              "design notebook design n-1 status=active",
                                              "text",
                                              "none none none"}));

  NotebookEntry catalogue = entry("n-2");
  catalogue.notebookContent = "the catalogue of ärger";
  catalogue.notebookWorkflow = "workflowonly";
  const struct {
    const char* name;
    std::string query;
    bool match;
  } matchCases[] = {
      {"ASCII capitals fold", "Notebook", true},
      {"inside a longer word", "log", true},
      {"other capitals do not fold", "ÄRGER", false},
      {"a word in the workflow field only", "workflowonly", false},
      {"words under three characters match everything", "a of", true},
      {"empty query", "", true},
      {"the id is searched", "N-2", true},
  };
  catalogue.notebookKind = "notebook";
  for (const auto& c : matchCases) EXPECT_EQ(matches(c.query, catalogue), c.match) << c.name;
  // The no-break space separates words too. "Ab" and "gh" have two characters and are dropped, and
  // the run of blanks yields no empty words.
  EXPECT_EQ(queryWords("  Ab  Abc\u00a0DEF\tgh "), (std::vector<std::string>{"abc", "def"}));
  EXPECT_EQ(lower(U'Q'), U'q');
  EXPECT_EQ(lower(U'\u00c4'), U'\u00c4');
}

TEST_F(Notebook, CandidatesFromTheLedgers) {
  ring::MemoryQuery query{"design", "", {}, {}, {}, {ring::SourceClass::SourceAcceleratePlan}, 0};
  // Even a query that finds nothing reads both ledgers, and reading creates them, as the next two
  // lines check.
  EXPECT_TRUE(notebookCandidates(query).empty());
  EXPECT_TRUE(fs::exists(ledger()));
  EXPECT_TRUE(fs::exists(world_.root() / ".frobbits-evaluation/workflows.tsv"));

  writeLedger(notebookHeader + "\n" + renderEntry(entry("n-1")) + "\n" + renderEntry(entry("n-2")) + "\n");
  // With both notes matching "design", the limit keeps the first in file order.
  query.queryMaxCandidates = 1;
  const auto one = notebookCandidates(query);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].candidateRef.sourceKey, "notebook/n-1");
  query.queryMaxCandidates = 5;
  EXPECT_EQ(notebookCandidates(query).size(), 2u);
  query.queryObjective = "nothing-like-it";
  EXPECT_TRUE(notebookCandidates(query).empty());
  // The unresolved names are part of the query text.
  query.queryUnresolved = {"text"};
  // The objective still matches nothing, so one matching word, here the notes' content "text", is
  // enough.
  EXPECT_EQ(notebookCandidates(query).size(), 2u);
}

}  // namespace
}  // namespace frobbits
