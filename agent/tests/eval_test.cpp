#include "frobbits/eval.hpp"

#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "scratch_world.hpp"

namespace frobbits {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::ScratchWorld;

std::string readAll(const fs::path& p) { return corvane::files::readFile(p).valueOr("<missing>"); }

TEST(EvalRecords, DrillLandingWritesBlockEvidenceAndReport) {
  ScratchWorld world;
  world.write("frobbit.config", "");
  const auto report =
      landEvalRecord(EvalRecordKind::EvalDrill, "r-1", "294-3", "abc", "provider-calls: 1\n", {{"operator", "ann"}}, std::nullopt);
  EXPECT_EQ(report,
            "landed: ok\nledger: ./.frobbits-evaluation/evaluations.log\ntranscript-hash: 294-3\n"
            "evidence-ref: r-1-transcript.txt\nview: frobbits returns\n");
  const auto root = world.root() / ".frobbits-evaluation";
  EXPECT_EQ(readAll(root / "evaluations.log"),
            "--- FROBBITS_DRILL_RECORD ---\nrecord-id: r-1\nrecord-kind: EvalDrill\ntranscript-hash: 294-3\n"
            "evidence-ref: r-1-transcript.txt\noperator: ann\nledger: ./.frobbits-evaluation/evaluations.log\n---\n\n");
  EXPECT_EQ(readAll(root / "evidence/r-1-transcript.txt"), "abc");
  EXPECT_EQ(readAll(root / "evidence/r-1-gearbox.log"), "provider-calls: 1\n");

  // The same id again: the evidence holds the newer texts, the ledger both blocks.
  (void)landEvalRecord(EvalRecordKind::EvalDrill, "r-1", "0-0", "", "", {}, std::nullopt);
  EXPECT_EQ(readAll(root / "evidence/r-1-transcript.txt"), "");
  const auto ledger = readAll(root / "evaluations.log");
  EXPECT_NE(ledger.find("evidence-ref: r-1-transcript.txt\nledger: "), std::string::npos);  // no fields
  EXPECT_EQ(ledger.find("--- FROBBITS_DRILL_RECORD ---"), 0u);
  EXPECT_NE(ledger.rfind("--- FROBBITS_DRILL_RECORD ---"), 0u);
}

TEST(EvalRecords, KindsChooseTagLedgerAndView) {
  ScratchWorld world;
  world.write("frobbit.config", "");
  const struct {
    EvalRecordKind kind;
    const char *tag, *ledger, *tail;
  } cases[] = {
      {EvalRecordKind::EvalLeaderboard, "FROBBITS_LEADERBOARD_RECORD", "leaderboard-seed-level-2-soft.log",
       "winner: first\nview: frobbits leaderboard\n"},
      {EvalRecordKind::EvalCompareSoft, "FROBBITS_COMPARE_SOFT_RECORD", "evaluations.log", "view: frobbits leaderboard\n"},
      {EvalRecordKind::EvalDispatch, "FROBBITS_DISPATCH_RECORD", "evaluations.log", "view: frobbits workboard\n"},
      {EvalRecordKind::EvalAssessment, "FROBBITS_ASSESSMENT_RECORD", "operator-assessments.log",
       "view: frobbits assessments\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(evalRecordEnvelope(c.kind), c.tag);
    const auto report = landEvalRecord(c.kind, "id", "1-1", "t", "", {{"winner", "first"}, {"winner", "second"}}, std::nullopt);
    EXPECT_NE(report.find(std::string("ledger: ./.frobbits-evaluation/") + c.ledger + "\n"), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with(c.tail)) << report;
    EXPECT_NE(readAll(world.root() / ".frobbits-evaluation" / c.ledger).find(std::string("--- ") + c.tag + " ---"),
              std::string::npos);
  }
  EXPECT_TRUE(landEvalRecord(EvalRecordKind::EvalLeaderboard, "id", "1-1", "t", "", {}, std::nullopt)
                  .ends_with("winner: \nview: frobbits leaderboard\n"));
}

TEST(EvalRecords, RefusalsAndTheWorkboardRow) {
  ScratchWorld world;
  EXPECT_EQ(landEvalRecord(EvalRecordKind::EvalDrill, "r", "0-0", "", "", {}, std::nullopt),
            "landed: no\nland-error: frobbit.config not found near executable or working directory");
  EXPECT_TRUE(fs::is_empty(world.root()));

  world.write("frobbit.config", "");
  // A record id is a file name; one that would leave "evidence" is refused before any write.
  for (const std::string& bad : {std::string("../escape"), std::string("a/b"), std::string("nul\0byte", 8)}) {
    EXPECT_EQ(landEvalRecord(EvalRecordKind::EvalDrill, bad, "0-0", "", "", {}, std::nullopt),
              "landed: no\nland-error: invalid record id: " + bad);
    EXPECT_EQ(writeEvidenceSidecars(bad, "", "").error(), "invalid record id: " + bad);
  }
  EXPECT_FALSE(fs::exists(world.root() / ".frobbits-evaluation"));

  const auto partial = landEvalRecord(EvalRecordKind::EvalDrill, "r-2", "0-0", "", "", {}, std::string("job-nobody-has"));
  EXPECT_TRUE(partial.starts_with("landed: partial\nledger: ./.frobbits-evaluation/evaluations.log\n")) << partial;
  EXPECT_TRUE(partial.ends_with("workboard-close-error: workboard job not found: job-nobody-has\n")) << partial;
  EXPECT_TRUE(fs::exists(world.root() / ".frobbits-evaluation/evidence/r-2-transcript.txt"));

  auto rows = workboard::readWorkboardRows().value();
  ASSERT_FALSE(rows.empty());
  WorkboardRow mine{"job-mine", "assigned", "", "ann", "result", "", "q-9", "old notes"};
  rows.push_back(mine);
  ASSERT_TRUE(workboard::writeWorkboardRows(rows).ok());
  const auto ok = landEvalRecord(EvalRecordKind::EvalAssessment, "r-3", "0-0", "", "", {}, std::string("job-mine"));
  EXPECT_TRUE(ok.starts_with("landed: ok\n")) << ok;
  for (const auto& row : workboard::readWorkboardRows().value()) {
    if (row.rowJobId != "job-mine") continue;
    EXPECT_EQ(row, (WorkboardRow{"job-mine", "done", "r-3", "frobbits", "result", "r-3-transcript.txt", "q-9",
                                   "seed-leaderboard-level-2-soft"}));
  }
}

TEST(EvalRecords, TranscriptHashCountsCodePoints) {
  const struct {
    std::string text, hash;
  } cases[] = {{"", "0-0"}, {"abc", "294-3"}, {"\xC3\xA9", "233-1"}, {"\xF0\x9F\x98\x80", "128512-1"}, {"a\nb", "205-3"}};
  for (const auto& c : cases) EXPECT_EQ(transcriptHash(c.text), c.hash) << c.text;
}

}  // namespace
}  // namespace frobbits
