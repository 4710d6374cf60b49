/*
 * Checks how an evaluation is landed: a record block is appended to the ledger of its kind, the
 * transcript and gearbox text go to evidence files named after the record id, and a named
 * workboard job is closed. Reports and files are mostly compared as exact text. The fixture gives
 * a test its own scratch world with a configuration file. A refused landing writes nothing,
 * whereas a failed job close leaves the ledger and evidence in place and reports a partial result.
 */
#include "frobbits/eval.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "corvane/core/files.hpp"
#include "frobbits/workboard/core.hpp"
#include "scratch_world.hpp"

namespace frobbits {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::ScratchWorld;

const fs::path kRoot = ".frobbits-evaluation";

// The marker tells a missing file from an empty one, which matters where an empty gearbox log is
// expected to exist.
std::string read(const fs::path& p) { return corvane::files::readFile(p).valueOr("<missing>"); }

// Every entry below the folder, lock files left out.
std::vector<std::string> entriesBelow(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().extension() != ".lock") names.push_back(fs::relative(e.path(), dir).string());
  // Directory iteration has no specified order, so the names are sorted to make comparisons
  // repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

class Eval : public ::testing::Test {
 protected:
  void SetUp() override { world_.write("frobbit.config", "runtime=r\n"); }
  ScratchWorld world_;
};

TEST_F(Eval, DrillRecordBlockEvidenceAndReport) {
  const auto report = landEvalRecord(EvalRecordKind::EvalDrill, "r-1", "294-3", "abc\nline two\n",
                                     "  provider-calls: 2\n", {{"operator", "ann"}}, std::nullopt);
  EXPECT_EQ(report,
            "landed: ok\n"
            "ledger: ./.frobbits-evaluation/evaluations.log\n"
            "transcript-hash: 294-3\n"
            "evidence-ref: r-1-transcript.txt\n"
            "view: frobbits returns\n");
  EXPECT_EQ(read(kRoot / "evaluations.log"),
            "--- FROBBITS_DRILL_RECORD ---\n"
            "record-id: r-1\n"
            "record-kind: EvalDrill\n"
            "transcript-hash: 294-3\n"
            "evidence-ref: r-1-transcript.txt\n"
            "operator: ann\n"
            "ledger: ./.frobbits-evaluation/evaluations.log\n"
            "---\n"
            "\n");
  EXPECT_EQ(read(kRoot / "evidence" / "r-1-transcript.txt"), "abc\nline two\n");
  EXPECT_EQ(read(kRoot / "evidence" / "r-1-gearbox.log"), "  provider-calls: 2\n");
  EXPECT_TRUE(fs::is_regular_file(kRoot / "manifest.txt"));
}

TEST_F(Eval, EachKindHasItsTagLedgerAndView) {
  const struct {
    EvalRecordKind kind;
    std::string name, tag, ledger, tail;
  } cases[] = {
      {EvalRecordKind::EvalLeaderboard, "EvalLeaderboard", "FROBBITS_LEADERBOARD_RECORD", "leaderboard-seed-level-2-soft.log",
       "winner: \nview: frobbits leaderboard\n"},
      {EvalRecordKind::EvalCompareSoft, "EvalCompareSoft", "FROBBITS_COMPARE_SOFT_RECORD", "evaluations.log",
       "view: frobbits leaderboard\n"},
      {EvalRecordKind::EvalDispatch, "EvalDispatch", "FROBBITS_DISPATCH_RECORD", "evaluations.log", "view: frobbits workboard\n"},
      {EvalRecordKind::EvalDrill, "EvalDrill", "FROBBITS_DRILL_RECORD", "evaluations.log", "view: frobbits returns\n"},
      {EvalRecordKind::EvalAssessment, "EvalAssessment", "FROBBITS_ASSESSMENT_RECORD", "operator-assessments.log",
       "view: frobbits assessments\n"},
  };
  for (const auto& c : cases) {
    // Three of the kinds share evaluations.log, so a fresh world per case is needed for the new
    // block to be the first in its ledger, as the starts_with check expects.
    ScratchWorld world;
    // An empty configuration file is enough here; landing needs it to exist.
    world.write("frobbit.config", "");
    EXPECT_EQ(evalRecordEnvelope(c.kind), c.tag);
    EXPECT_EQ(evalLedgerPathForKind(c.kind).value(), "./.frobbits-evaluation/" + c.ledger);
    // With no winner field the leaderboard report still prints its winner line, with nothing after
    // the colon.
    const auto report = landEvalRecord(c.kind, "k", "0-0", "", "", {}, std::nullopt);
    EXPECT_TRUE(report.ends_with("evidence-ref: k-transcript.txt\n" + c.tail)) << report;
    // Without fields the evidence line is followed directly by the ledger line.
    EXPECT_TRUE(read(kRoot / c.ledger).starts_with("--- " + c.tag + " ---\nrecord-id: k\nrecord-kind: " + c.name +
                                                    "\ntranscript-hash: 0-0\nevidence-ref: k-transcript.txt\n"
                                                    "ledger: ./.frobbits-evaluation/" +
                                                    c.ledger + "\n---\n\n"))
        << c.tag;
  }
}

TEST_F(Eval, LeaderboardReportsTheFirstWinner) {
  const auto report = landEvalRecord(EvalRecordKind::EvalLeaderboard, "w", "1-1", "t", "",
                                     {{"winner", "ann"}, {"winner", "bob"}}, std::nullopt);
  EXPECT_TRUE(report.ends_with("winner: ann\nview: frobbits leaderboard\n")) << report;
}

TEST_F(Eval, RepeatedIdReplacesEvidenceAndKeepsBothBlocks) {
  landEvalRecord(EvalRecordKind::EvalDrill, "same", "1-1", "first", "g1", {}, std::nullopt);
  landEvalRecord(EvalRecordKind::EvalDrill, "same", "2-1", "second", "", {}, std::nullopt);
  EXPECT_EQ(read(kRoot / "evidence" / "same-transcript.txt"), "second");
  // An empty gearbox text still overwrites the earlier g1, so no stale log is left beside the new
  // transcript.
  EXPECT_EQ(read(kRoot / "evidence" / "same-gearbox.log"), "");
  const auto ledger = read(kRoot / "evaluations.log");
  EXPECT_NE(ledger.find("transcript-hash: 1-1\n"), std::string::npos);
  // The searched text spans the end of the first block and the start of the second, which shows
  // that the ledger is appended to and that a blank line separates the blocks.
  EXPECT_NE(ledger.find("---\n\n--- FROBBITS_DRILL_RECORD ---\nrecord-id: same\n"), std::string::npos);
}

// Uses a plain TEST because the fixture would write the configuration file whose absence is
// tested.
TEST(EvalWithoutConfiguration, NothingIsCreated) {
  ScratchWorld world;
  const auto report = landEvalRecord(EvalRecordKind::EvalDrill, "r-1", "0-0", "t", "", {}, "job-1");
  EXPECT_EQ(report, "landed: no\nland-error: frobbit.config not found near executable or working directory");
  EXPECT_TRUE(entriesBelow(world.root()).empty());
  EXPECT_EQ(writeEvidenceSidecars("r-1", "t", "g").error(),
            "frobbit.config not found near executable or working directory");
  EXPECT_TRUE(entriesBelow(world.root()).empty());
}

TEST_F(Eval, RecordIdsThatLeaveTheEvidenceFolderAreRefused) {
  // Covers a separator, a climb to parent folders, an absolute path and an embedded NUL. The last
  // needs the explicit length 3, as a string made from the bare literal would end after the a.
  for (const std::string& id : std::vector<std::string>{"a/b", "../../outside", "/tmp/x", std::string("a\0b", 3)}) {
    EXPECT_EQ(landEvalRecord(EvalRecordKind::EvalDrill, id, "0-0", "t", "", {}, std::nullopt),
              "landed: no\nland-error: invalid record id: " + id);
    EXPECT_EQ(writeEvidenceSidecars(id, "t", "").error(), "invalid record id: " + id);
  }
  // The evaluation folder itself is absent too, so the id is refused before anything is created.
  EXPECT_EQ(entriesBelow(world_.root()), std::vector<std::string>{"frobbit.config"});
  // Dots and blanks are ordinary file-name characters.
  EXPECT_EQ(writeEvidenceSidecars("..", "t", "").value(), "..-transcript.txt");
  // The suffix turns the id .. into the ordinary name ..-transcript.txt, so the file stays inside
  // the evidence folder.
  EXPECT_EQ(read(kRoot / "evidence" / "..-transcript.txt"), "t");
}

TEST_F(Eval, NamedJobRowIsClosed) {
  // The row is stored before any landing has run, so the folder is made here first.
  ASSERT_TRUE(corvane::files::ensureDirectory(kRoot));
  ASSERT_TRUE(workboard::writeWorkboardRows(
      {WorkboardRow{"job-1", "assigned", "2026-01-01T00:00:00Z", "ann", "result", "old-ref", "q-7", "old notes"}}));
  const auto report = landEvalRecord(EvalRecordKind::EvalAssessment, "r-9", "5-1", "t", "", {}, "job-1");
  EXPECT_TRUE(report.starts_with("landed: ok\n")) << report;
  const auto rows = workboard::readWorkboardRows().value();
  const auto row = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.rowJobId == "job-1"; });
  ASSERT_NE(row, rows.end());
  // Closing keeps the job id, the result column and q-7. The state becomes done, the record id
  // replaces the timestamp, and owner, reference and notes are overwritten.
  EXPECT_EQ(*row, (WorkboardRow{"job-1", "done", "r-9", "frobbits", "result", "r-9-transcript.txt", "q-7",
                                "seed-leaderboard-level-2-soft"}));
}

TEST_F(Eval, UnknownJobGivesAPartialLanding) {
  const auto report = landEvalRecord(EvalRecordKind::EvalDrill, "r-2", "0-0", "t", "g", {}, "no-such-job");
  // The partial report ends with the close error in place of the view line, while the ledger block
  // and evidence are kept, as the checks below confirm.
  EXPECT_EQ(report,
            "landed: partial\n"
            "ledger: ./.frobbits-evaluation/evaluations.log\n"
            "transcript-hash: 0-0\n"
            "evidence-ref: r-2-transcript.txt\n"
            "workboard-close-error: workboard job not found: no-such-job\n");
  EXPECT_NE(read(kRoot / "evaluations.log").find("record-id: r-2\n"), std::string::npos);
  EXPECT_EQ(read(kRoot / "evidence" / "r-2-gearbox.log"), "g");
}

TEST(TranscriptHash, SumsCodePointsAndCountsThem) {
  // The hash is the sum of the code points, a dash and their count: abc gives 97 + 98 + 99 = 294
  // and 3. A line break counts like any other character, so a, newline, b gives 97 + 10 + 98 =
  // 205.
  const struct {
    std::string text, hash;
  } cases[] = {
      {"", "0-0"},
      {"abc", "294-3"},
      {"\xC3\xA9", "233-1"},
      {"\xF0\x9F\x98\x80", "128512-1"},  // four bytes, one character
      {"a\nb", "205-3"},
      {"\xFF", "65533-1"},  // a stray byte reads as U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(transcriptHash(c.text), c.hash) << c.text;
}

}  // namespace
}  // namespace frobbits
