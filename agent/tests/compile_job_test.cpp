#include "frobbits/compile_job.hpp"

#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/text.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits {
namespace {

namespace fs = std::filesystem;
using frobbit::FrobbitReport;

TEST(CompileJob, OutcomeStatusTable) {
  const struct {
    bool succeeded;
    std::string transcript, status;
  } cases[] = {
      {true, "rate limit NEEDS-CONTEXT", "completed"},
      {false, "HTTP Too Many Requests", "pending"},
      {false, "model: needs-context", "returned"},
      {false, "status 429 then NEEDS-CONTEXT", "pending"},
      {false, "effect: no .hs compiler location; returned", "blocked"},
      {false, "effect: import/export shielding rejected; use open imports and module Name where", "blocked"},
      {false, "CANNOT-FIX", "blocked"},
      {false, "Codebase Drift", "returned"},
      {false, "CAPACITY UNAVAILABLE", "pending"},
      {false, "terminal: compile attempt spend blocked\ninsufficient wallet", "returned"},
      {false, "terminal: attempt limit reached", "returned"},
  };
  for (const auto& c : cases) EXPECT_EQ(compileOutcomeStatus(FrobbitReport{c.succeeded, 0, ""}, c.transcript), c.status) << c.transcript;
}

TEST(CompileJob, TranscriptAndGearbox) {
  const FrobbitReport r{false, 2, "attempt 1\n  provider-calls: 2\ngear: x\nswarm-depth: 1\n"};
  EXPECT_EQ(compileTranscript(r), frobbit::renderReport(r));
  EXPECT_TRUE(compileTranscript(r).starts_with("Frobbit compile report\nSucceeded: no\nAccepted repairs: 2\nTranscript:\n"));
  EXPECT_EQ(compileGearbox(compileTranscript(r)), "  provider-calls: 2\nswarm-depth: 1\n");
  EXPECT_EQ(compileGearbox("no telemetry\n"), "");
  EXPECT_FALSE(compileSucceeded(r));
  EXPECT_EQ(compileRepairCount(r), 2);
}

class CompileLanding : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.write("frobbit.config", "");
    ASSERT_TRUE(workboard::ensureWorkboardReady().ok());
    auto rows = workboard::readWorkboardRows().value();
    rows.push_back({"job-1", "running", "", "ann", "", "", "q-1", "profile-applied"});
    ASSERT_TRUE(workboard::writeWorkboardRows(rows).ok());
    auto agents = workboard::readOperatorProfiles().value();
    agents.push_back({"ann", Rank::Frobbit, 10, {}, {}, 50, 0, 0, ""});
    ASSERT_TRUE(workboard::writeOperatorProfiles(agents).ok());
  }
  std::optional<WorkboardRow> row(const std::string& id) const {
    for (const auto& r : workboard::readWorkboardRows().value())
      if (r.rowJobId == id) return r;
    return std::nullopt;
  }
  FrobbitOperator ann() const { return workboard::agentByNameIO("ann").value(); }
  frobbits::testing::ScratchWorld world_;
};

TEST_F(CompileLanding, ReportRowEventAndProfile) {
  const FrobbitReport report{true, 1, "landed fix\n  provider-calls: 2\n"};
  const auto transcript = compileTranscript(report);
  const auto recordId = "agent-compile-run-" + transcriptHash(transcript);
  const auto text = landCompileResult("ann", "job-1", "agent-compile-run", report);
  EXPECT_TRUE(text.starts_with("agent-compile-run: completed\njob-id: job-1\n" + transcript + "\nlanded: ok\n")) << text;
  EXPECT_TRUE(text.ends_with("evidence-ref: " + recordId + "-transcript.txt\nview: frobbits returns\n\n")) << text;

  const auto r = row("job-1");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->rowStatus, "completed");
  EXPECT_EQ(r->rowUpdated, recordId);
  EXPECT_EQ(r->rowOperator, "ann");
  EXPECT_EQ(r->rowEvidenceRef, recordId + "-transcript.txt");
  EXPECT_EQ(r->rowQuarnJobId, "q-1");
  EXPECT_TRUE(r->rowNotes.starts_with("Frobbit closed compile loop")) << r->rowNotes;
  EXPECT_EQ(r->rowResultRef, trimBlock(workboard::tsvField(transcript)));  // the whole transcript, on one line

  const auto root = world_.root() / ".frobbits-evaluation";
  EXPECT_EQ(corvane::files::readFile(root / "evidence" / (recordId + "-gearbox.log")).value(), "  provider-calls: 2\n");
  const auto ledger = corvane::files::readFile(root / "evaluations.log").value();
  EXPECT_NE(ledger.find("provider: frobbit/pallex/veyrin\nworkboard-job: job-1\noperator: ann\nterminal-status: completed\n"
                        "evidence-kind: closed-compile-loop\n"),
            std::string::npos);
  const auto events = corvane::files::readFile(workboard::workboardEventsPath().value()).value();
  EXPECT_NE(events.find("job-id: job-1\nstatus: completed\noperator: ann\n"), std::string::npos) << events;
  EXPECT_NE(events.find("evidence-ref: " + recordId + "-transcript.txt\nnotes: Frobbit closed compile loop\n"),
            std::string::npos);

  // The earlier marker was replaced with the notes, so every terminal landing applies again.
  EXPECT_EQ(ann().operatorCompleted, 1);
  EXPECT_EQ(ann().operatorReliability, 52);
  (void)landCompileResult("ann", "job-1", "agent-compile-run", FrobbitReport{false, 0, "NEEDS-CONTEXT\n"});
  EXPECT_EQ(row("job-1")->rowStatus, "blocked");
  EXPECT_EQ(ann().operatorFailed, 1);
  (void)landCompileResult("ann", "job-1", "agent-compile-run", FrobbitReport{false, 0, "Too Many Requests\n"});
  EXPECT_EQ(row("job-1")->rowStatus, "pending");
  EXPECT_EQ(ann().operatorFailed, 1);  // pending is not terminal
}

TEST_F(CompileLanding, AJobWithoutARowStillLandsItsRecordAndEvent) {
  const auto text = landCompileResult("ann", "job-unknown", "drill-fix-run", FrobbitReport{false, 0, "x\n"});
  EXPECT_TRUE(text.starts_with("drill-fix-run: returned\njob-id: job-unknown\n")) << text;
  EXPECT_NE(text.find("\nlanded: ok\n"), std::string::npos);
  EXPECT_FALSE(row("job-unknown").has_value());
  const auto events = corvane::files::readFile(workboard::workboardEventsPath().value()).value();
  EXPECT_NE(events.find("job-id: job-unknown\n"), std::string::npos);
}

}  // namespace
}  // namespace frobbits
