/*
 * Checks how a finished compile run becomes a status word, a telemetry extract and a landed
 * result. The landing tests call landCompileResult in a scratch directory under a fixed clock,
 * then read back the ledger, evidence files, workboard row, event log and operator profile. Record
 * ids and evidence names contain the transcript's hash, so the tests rebuild them with
 * compileTranscript and transcriptHash. A landing needs frobbit.config, and the last test shows
 * what happens without it.
 */
#include "frobbits/compile_job.hpp"

#include <gtest/gtest.h>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits {
namespace {

namespace fs = std::filesystem;
using frobbit::FrobbitReport;
using frobbits::testing::ScratchWorld;

const fs::path kRoot = ".frobbits-evaluation";

std::string read(const fs::path& p) { return corvane::files::readFile(p).valueOr("<missing>"); }

// The order of the rules matters. Success wins over anything in the transcript, and signs of
// provider limits win over NEEDS-CONTEXT, so "status 429" with both is pending. The provider
// phrases match in any case, while "codebase drift" does not: capitalised, it falls through to
// returned, as does a transcript that matches nothing.
TEST(CompileOutcome, StatusWords) {
  const struct {
    bool succeeded;
    std::string transcript, status;
  } cases[] = {
      {true, "provider said: rate limit\nNEEDS-CONTEXT\n", "completed"},
      {false, "HTTP Too Many Requests\n", "pending"},
      {false, "the model answered needs-context\n", "returned"},
      {false, "status 429\nNEEDS-CONTEXT\n", "pending"},
      {false, "effect: no .hs compiler location; returned\n", "blocked"},
      {false, "effect: import/export shielding rejected; use open imports and module Name where\n", "blocked"},
      {false, "CANNOT-FIX\n", "blocked"},
      {false, "codebase drift\n", "blocked"},
      {false, "Codebase Drift\n", "returned"},
      {false, "Capacity Unavailable\n", "pending"},
      {false, "TEMPORARILY UNAVAILABLE\n", "pending"},
      {false, "terminal: compile attempt spend blocked\ninsufficient wallet for x: need 2 have 0\n", "returned"},
      {false, "terminal: attempt limit reached\n", "returned"},
      // Lower-casing is the Unicode simple mapping, not ASCII only: U+0130 lowers to "i".
      {false, "RATE LİMİT\n", "pending"},
      {false, "\xC3\x89tat: STATUS 429\n", "pending"},
  };
  for (const auto& c : cases) {
    const FrobbitReport report{c.succeeded, 0, c.transcript};
    EXPECT_EQ(compileOutcomeStatus(report, c.transcript), c.status) << c.transcript;
  }
}

TEST(CompileOutcome, GearboxKeepsTelemetryLinesAsTheyStand) {
  // A telemetry line needs a known key followed by a colon, so "gear: x" and "provider-calls 2"
  // are dropped. Kept lines retain their indentation, and the last one gets a newline even if the
  // transcript had none.
  const struct {
    std::string transcript, gearbox;
  } cases[] = {
      {"Frobbit compile report\nSucceeded: no\n", ""},
      {"a\n  provider-calls: 2\nb\nswarm-depth: 3", "  provider-calls: 2\nswarm-depth: 3\n"},
      {"gear: x\nprovider-calls 2\nverdict-escape: y\n", "verdict-escape: y\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(compileGearboxText(c.transcript), c.gearbox) << c.transcript;
}

class CompileLanding : public ::testing::Test {
 protected:
  void SetUp() override {
    // The event log records the time of landing, so the clock is fixed to allow an exact
    // comparison.
    corvane::clock::setFixedTime(corvane::clock::parseStamp("2026-03-04T05:06:07Z"));
    world_.write("frobbit.config", "runtime=r\n");
    world_.mkdir(kRoot);
    EXPECT_TRUE(workboard::writeOperatorProfiles({FrobbitOperator{"ann", Rank::Frobbit, 10, {}, {}, 50, 0, 0, ""}}));
    // The notes already carry the profile-applied marker, which lets the first test show that an
    // old marker does not keep a new outcome from counting.
    EXPECT_TRUE(workboard::writeWorkboardRows(
        {WorkboardRow{"job-1", "running", "2026-01-01T00:00:00Z", "ann", "", "", "q-1", "assigned; profile-applied"}}));
  }
  // The fixed time is set through a free function and outlives the fixture, so later tests in the
  // same process would still see it without this reset.
  void TearDown() override { corvane::clock::setFixedTime(std::nullopt); }
  // Reads the stored rows afresh on each call, so it shows what was written. A missing job gives a
  // default row with an empty id, which the unknown-job check relies on.
  static WorkboardRow row(const std::string& job) {
    for (const auto& r : workboard::readWorkboardRows().value())
      if (r.rowJobId == job) return r;
    return {};
  }
  ScratchWorld world_;
};

// Follows one failed run through everything a landing writes. The row keeps the transcript on a
// single line: each newline becomes a blank and the indentation stays, which is why three blanks
// stand before provider-calls.
TEST_F(CompileLanding, RecordRowEventAndProfile) {
  const FrobbitReport report{false, 0, "attempt 1\n  provider-calls: 2\nterminal: attempt limit reached\n"};
  const std::string transcript = compileTranscript(report);
  // Stops here if the transcript is not as expected, because the record id, evidence names and
  // landing text below are all built from it.
  ASSERT_EQ(transcript,
            "Frobbit compile report\nSucceeded: no\nAccepted repairs: 0\nTranscript:\n"
            "attempt 1\n  provider-calls: 2\nterminal: attempt limit reached\n");
  // The id depends only on the label and the transcript, so landing the same report again gives
  // the same id and the same evidence names.
  const std::string recordId = "agent-compile-run-" + transcriptHash(transcript);
  const std::string evidenceRef = recordId + "-transcript.txt";

  const auto text = landCompileResult("ann", "job-1", "agent-compile-run", report);
  EXPECT_EQ(text, "agent-compile-run: returned\njob-id: job-1\n" + transcript + "\n" +
                      "landed: ok\nledger: ./.frobbits-evaluation/evaluations.log\ntranscript-hash: " +
                      transcriptHash(transcript) + "\nevidence-ref: " + evidenceRef + "\nview: frobbits returns\n\n");

  const auto ledger = read(kRoot / "evaluations.log");
  // Only parts of the ledger are matched. The second match ends at "ledger: ", leaving the value
  // after it open.
  EXPECT_NE(ledger.find("record-id: " + recordId + "\nrecord-kind: EvalDrill\n"), std::string::npos);
  EXPECT_NE(ledger.find("evidence-ref: " + evidenceRef +
                        "\nprovider: frobbit/pallex/veyrin\nworkboard-job: job-1\noperator: ann\n"
                        "terminal-status: returned\nevidence-kind: closed-compile-loop\nledger: "),
            std::string::npos);
  EXPECT_EQ(read(kRoot / "evidence" / evidenceRef), transcript);
  EXPECT_EQ(read(kRoot / "evidence" / (recordId + "-gearbox.log")), "  provider-calls: 2\n");

  // The earlier marker went with the replaced notes, so the outcome reached the profile.
  EXPECT_EQ(row("job-1"), (WorkboardRow{"job-1", "returned", recordId, "ann",
                                        "Frobbit compile report Succeeded: no Accepted repairs: 0 Transcript: "
                                        "attempt 1   provider-calls: 2 terminal: attempt limit reached",
                                        evidenceRef, "q-1", "Frobbit closed compile loop; profile-applied"}));
  // The count starts at 0, so a returned run counts towards it just as a completed one might be
  // expected to.
  EXPECT_EQ(workboard::agentByNameIO("ann")->operatorCompleted, 1);
  // The event carries the plain notes; the profile-applied marker appears only in the row.
  EXPECT_EQ(read(kRoot / "workboard-events.log"),
            "--- FROBBITS_WORKBOARD_EVENT ---\njob-id: job-1\nstatus: returned\noperator: ann\n"
            "timestamp: 2026-03-04T05:06:07Z\nevidence-ref: " +
                evidenceRef + "\nnotes: Frobbit closed compile loop\n---\n");

  // Landing the same run again replaces the marked notes and applies the outcome again.
  landCompileResult("ann", "job-1", "agent-compile-run", report);
  // Landing is not idempotent: the same report counts a second time for the operator, and the
  // ledger gains another record with the same id instead of replacing the first.
  EXPECT_EQ(workboard::agentByNameIO("ann")->operatorCompleted, 2);
  EXPECT_NE(read(kRoot / "evaluations.log").find("---\n\n--- FROBBITS_DRILL_RECORD ---\nrecord-id: " + recordId),
            std::string::npos);
}

TEST_F(CompileLanding, PendingLeavesTheProfileAndAnUnknownJobStillLands) {
  // The words "rate limit" make this run pending. A pending run is not an outcome yet, so the
  // notes stay without the marker and the count stays at 0.
  const FrobbitReport pending{false, 0, "provider: rate limit hit\n"};
  EXPECT_TRUE(landCompileResult("ann", "job-1", "drill-fix-run", pending).starts_with("drill-fix-run: pending\n"));
  EXPECT_EQ(row("job-1").rowStatus, "pending");
  EXPECT_EQ(row("job-1").rowNotes, "Frobbit closed compile loop");
  EXPECT_EQ(workboard::agentByNameIO("ann")->operatorCompleted, 0);

  // Neither the operator bob nor the job was set up in the fixture, yet the landing reports ok and
  // writes its evidence and event.
  const FrobbitReport done{true, 1, "land ok\n"};
  const auto text = landCompileResult("bob", "no-such-job", "agent-compile-run", done);
  EXPECT_TRUE(text.starts_with("agent-compile-run: completed\njob-id: no-such-job\n")) << text;
  EXPECT_NE(text.find("\nlanded: ok\n"), std::string::npos);
  // No telemetry in the transcript: the gearbox evidence is there, and empty.
  EXPECT_EQ(read(kRoot / "evidence" / ("agent-compile-run-" + transcriptHash(compileTranscript(done)) + "-gearbox.log")),
            "");
  // An empty id means the lookup found nothing: landing does not create a row for an unknown job.
  EXPECT_EQ(row("no-such-job").rowJobId, "");
  EXPECT_NE(read(kRoot / "workboard-events.log").find("job-id: no-such-job\nstatus: completed\noperator: bob\n"),
            std::string::npos);
}

TEST(CompileLandingWithoutConfiguration, TheFailureShowsInTheLandingText) {
  ScratchWorld world;
  // With no frobbit.config the error is reported inside the returned text, so a caller has to look
  // for "landed: no" to notice it.
  const auto text = landCompileResult("ann", "job-1", "agent-compile-run", FrobbitReport{false, 0, ""});
  EXPECT_TRUE(text.ends_with(
      "\nlanded: no\nland-error: frobbit.config not found near executable or working directory\n"))
      << text;
  // The directory must still be empty, so a landing that fails this way leaves no partial files
  // behind.
  EXPECT_TRUE(fs::is_empty(world.root()));
}

}  // namespace
}  // namespace frobbits
