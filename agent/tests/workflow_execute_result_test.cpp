/*
 * Checks how the end of a stage becomes stored state: the transcript is filed as evidence,
 * transitions are appended, the stage and workflow rows are rewritten and the operator's
 * reliability moves. The fixture gives the operator "ann" a reliability of 50, and the tests call
 * the stage functions directly with a hand-built workflow and stage, then read the ledgers back.
 * One parameterised suite covers stages finished from a compile loop report, another covers stages
 * that only run a build. Further tests put an unusable stage id or a directory in the way of a
 * write, to pin which effects still happen when persistence fails.
 */
#include "frobbits/workflow/execute/result.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "evaluation_root_test_base.hpp"
#include "frobbits/compile_job.hpp"
#include "frobbits/eval.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "frobbits/workflow/execute/verify_stage.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "scratch_world.hpp"

namespace frobbits::workflow {
namespace {

namespace fs = std::filesystem;
using SS = StageState;

// Compared as the end of the returned text. A landing that then fails verification must not end
// with it, while the other outcomes in the tables do.
const std::string kSkip = "accelerator-sync: skip (not a bounty workflow)";

AccelerateWorkflow workflow() {
  return AccelerateWorkflow{"W", "development", "j", "f", "boss", 1, WorkflowState::WorkflowRunning,
                            "unstarted", "rev-0", "2026-01-01T00:00:00Z", "2026-01-01T00:00:00Z"};
}

// The old values are set so that a test can tell "kept" from "overwritten": "old-result" and
// "old-diff" must survive an outcome without a landing, and a starting spend of 1 shows that costs
// are added to the row and do not replace it. "in-rev" differs from the workflow's "rev-0", so an
// expected revision shows which of the two it came from.
WorkflowStage running(std::string id, std::string stageClass) {
  WorkflowStage s;
  s.stageWorkflowId = "W";
  s.stagePlanVersion = 1;
  s.stageId = std::move(id);
  s.stageOrder = 1;
  s.stageClass = std::move(stageClass);
  s.stageVerification = "the build succeeds";
  s.stageAssignedOperator = "ann";
  s.stageState = SS::StageRunning;
  s.stageMaxAttempts = 2;
  s.stageInputRevision = "in-rev";
  s.stageResultRevision = "old-result";
  s.stageLandedDiffRef = "old-diff";
  s.stageSpend = 1;
  return s;
}

class StageOutcomes : public frobbits::testing::EvaluationRootTest {
 protected:
  StageOutcomes() {
    // EXPECT is needed because the fatal ASSERT macros return from the function and so cannot be
    // used in a constructor. The 50 is the baseline for later checks: 52 after a verified stage,
    // 47 after a failed one.
    EXPECT_TRUE(workboard::writeOperatorProfiles({{"ann", Rank::Frobbit, 0, {}, {}, 50, 0, 0, ""}}));
  }
  std::int64_t reliability() {
    for (const auto& o : workboard::readOperatorProfiles().value())
      if (o.operatorName == "ann") return o.operatorReliability;
    // No expectation uses -1, so a lost profile row fails the comparison and is not mistaken for a
    // real reliability.
    return -1;
  }
  std::vector<WorkflowTransition> transitions() { return store::readWorkflowTransitions().value(); }
  WorkflowStage stored(const std::string& id) {
    for (const auto& s : store::stagesForWorkflow("W").value())
      if (s.stageId == id) return s;
    // An id without a row gives a default-built stage, so the caller's comparison with real values
    // reports the problem.
    return {};
  }
  frobbits::testing::FixedClock clock{"2026-12-27T10:00:00Z"};
};

TEST_F(StageOutcomes, EvidenceRecordOfAStage) {
  const auto s = running("S", "implementation");
  // The record id and the hash are passed in separately. The id becomes the stem of both evidence
  // file names, while the hash appears by itself in the log record, so the caller has to keep the
  // two in step.
  const std::string landing = recordStageEvidence(workflow(), s, "abc", true, "workflow-stage-S-294-3", "294-3");
  EXPECT_TRUE(landing.starts_with("landed: ok\n")) << landing;
  EXPECT_EQ(corvane::files::readFile(root() / "evidence" / "workflow-stage-S-294-3-transcript.txt").valueOr(""), "abc");
  EXPECT_EQ(corvane::files::readFile(root() / "evidence" / "workflow-stage-S-294-3-gearbox.log").valueOr(""),
            "workflow=W; stage=S");
  const std::string log = file("evaluations.log");
  // The whole block is matched as one string, which pins the order of the fields as well as their
  // values. It stops at "ledger: " because what follows is not part of the expectation.
  EXPECT_NE(log.find("--- FROBBITS_DRILL_RECORD ---\nrecord-id: workflow-stage-S-294-3\nrecord-kind: EvalDrill\n"
                     "transcript-hash: 294-3\nevidence-ref: workflow-stage-S-294-3-transcript.txt\n"
                     "provider: frobbits/workflow/frobbit/pallex/veyrin\nworkflow: W\nstage: S\noperator: ann\n"
                     "terminal-status: verified\nevidence-kind: firm-workflow-stage\nledger: "),
            std::string::npos)
      << log;
}

// One row describes a loop report, an optional separate build and the state expected afterwards.
// An empty verification means that no such build ran, so the loop's own result decides. The name
// becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
struct OutcomeCase {
  const char* name;
  std::string stageClass;
  frobbit::FrobbitReport report;
  StageVerification verification;
  std::vector<std::pair<std::string, std::string>> steps;  // (to, reason) of each transition
  bool verified;                                            // the workflow's revision moves
  bool landed;
  std::int64_t reliability;
  bool tellsAccelerator;
};

class FourOutcomes : public StageOutcomes, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(FourOutcomes, TransitionsRevisionsAndProfile) {
  const auto& c = GetParam();
  const auto s = running("st", c.stageClass);
  const std::string loop = compileTranscript(c.report);
  // The expected evidence name is rebuilt from the inputs and not taken from the output. When a
  // separate build ran, its text is joined to the loop transcript with one line feed before
  // hashing; another separator would change the hash, and with it both the file name and the
  // revision.
  const std::string stageTranscript = c.verification ? loop + "\n" + c.verification->second : loop;
  const std::string hash = transcriptHash(stageTranscript);
  const std::string evidence = "workflow-stage-st-" + hash + "-transcript.txt";

  const std::string out = finishStage(c.report, c.verification, 0, workflow(), {s}, s);

  const auto all = transitions();
  ASSERT_EQ(all.size(), c.steps.size()) << out;
  std::string revision;
  // One revision is expected on every transition of a run. A landing that goes on to verify
  // therefore already carries "verified-" plus the hash on its "landed" row. A landing that fails
  // carries "unverified-" plus the hash, and a run without a landing or a verification falls back
  // to the stage's input revision.
  if (c.verified) revision = "verified-" + hash;
  else if (c.landed) revision = "unverified-" + hash;
  else revision = "in-rev";
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].transitionTo, c.steps[i].first);
    // "#diff" in the table stands in for a reason that names the evidence file, whose hash is
    // known only once the case runs.
    EXPECT_EQ(all[i].transitionReason, c.steps[i].second == "#diff" ? "Veyrin accepted governed diff " + evidence +
                                                                          "#pallex-proposal"
                                                                    : c.steps[i].second);
    EXPECT_EQ(all[i].transitionEvidenceRef, evidence);
    EXPECT_EQ(all[i].transitionRevision, revision);
  }
  const auto after = stored("st");
  // Only a verified outcome may move the workflow's revision. An unverified landing is recorded on
  // the stage row alone, so later work does not build on it.
  EXPECT_EQ(store::workflowById("W").value().workflowCurrentRevision, c.verified ? revision : "rev-0");
  EXPECT_EQ(after.stageResultRevision, c.verified || c.landed ? revision : "old-result");
  EXPECT_EQ(after.stageLandedDiffRef, c.landed ? evidence + "#pallex-proposal" : "old-diff");
  EXPECT_EQ(after.stageEvidenceRef, evidence);
  EXPECT_EQ(reliability(), c.reliability);
  EXPECT_EQ(out.ends_with("\n" + kSkip), c.tellsAccelerator) << out;
}

// For an implementation stage, success needs a landing, and a landing needs both a marker line
// such as "hs-json-diff-apply: ok" and a count above zero. {true, 0, marker} therefore fails,
// although the loop reported success. A "repair-or-verify" stage may verify without a landing:
// {true, 3, "no landing here"} gives a single "verified" row. A landing whose check fails gives
// two rows, "landed" and then "failed", and lowers reliability from 50 to 47.
const std::vector<OutcomeCase> kOutcomes = {
    {"LandedThenVerified", "implementation", {true, 1, "hs-json-diff-apply: ok\n"}, std::nullopt,
     {{"landed", "#diff"}, {"verified", "the build succeeds"}}, true, true, 52, true},
    {"VerifiedAfterFullBuild", "implementation", {true, 2, "assist-submit: ok\n"}, std::pair{true, "vaziroz ok"},
     {{"landed", "#diff"}, {"verified", "the build succeeds"}}, true, true, 52, true},
    {"CleanRepair", "repair-or-verify", {true, 0, ""}, std::nullopt,
     {{"verified", "clean Veyrin vaziroz verified; no landing was required"}}, true, false, 52, true},
    {"CleanRepairWithoutMarker", "repair-or-verify", {true, 3, "no landing here\n"}, std::nullopt,
     {{"verified", "clean Veyrin vaziroz verified; no landing was required"}}, true, false, 52, true},
    {"LandedLoopFailed", "implementation", {false, 1, "hs-json-diff-submit: ok\nskein:cabal:error x\n"}, std::nullopt,
     {{"landed", "Veyrin accepted a governed diff but final verification failed"},
      {"failed", "unverified landing retained for explicit Pallex revision; trusted workflow revision did not advance"}},
     false, true, 47, false},
    {"LandedFullBuildFailed", "implementation", {true, 1, "hs-json-diff-apply: ok\n"},
     std::pair{false, "skein:cabal:failed"},
     {{"landed", "Veyrin accepted a governed diff but final verification failed"},
      {"failed", "unverified landing retained for explicit Pallex revision; trusted workflow revision did not advance"}},
     false, true, 47, false},
    {"CleanImplementationIsNoLanding", "implementation", {true, 0, ""}, std::nullopt,
     {{"failed", "proposal or Veyrin landing failed; trusted workflow revision did not advance"}}, false, false, 47,
     true},
    {"MarkerWithoutRepairs", "implementation", {true, 0, "hs-json-diff-apply: ok\n"}, std::nullopt,
     {{"failed", "proposal or Veyrin landing failed; trusted workflow revision did not advance"}}, false, false, 47,
     true},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, FourOutcomes, ::testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageOutcomes, FailureContextFollowsTheVerifiedOutcome) {
  const auto s = running("st", "implementation");
  // The context is picked line by line from the loop transcript followed by the build output: the
  // marker line and the "skein:cabal:error" line are kept, and "plain" is dropped.
  finishStage({true, 1, "hs-json-diff-apply: ok\n"}, std::pair{false, "skein:cabal:error one\nplain\n"}, 0, workflow(),
              {s}, s);
  // The ledger keeps one line per field: the line feed became a space.
  EXPECT_EQ(stored("st").stageFailureContext, "hs-json-diff-apply: ok skein:cabal:error one ");
  // This transcript holds lines that a failed run would have kept, yet the result is verified, so
  // the context left by the first run must be cleared.
  const auto again = running("st", "implementation");
  finishStage({true, 1, "hs-json-diff-apply: ok\nterminal: done\n"}, std::nullopt, 0, workflow(), {again}, again);
  EXPECT_EQ(stored("st").stageFailureContext, "");
}

TEST_F(StageOutcomes, SpendAndProviderCalls) {
  auto s = running("st", "implementation");
  s.stageProviderCalls = 4;
  // Provider calls are read from both texts and added to the stage's own count: 4 stored, 5 from
  // the loop and 2 from the build give 11. The spend is cumulative in the same way, with 20 for
  // this run on top of the stored 1.
  const frobbit::FrobbitReport report{true, 1,
                                      "attempt: 1\nattempt: 2\n  attempt: 3\nprovider-calls: 5\nhs-json-diff-apply: ok\n"};
  finishStage(report, std::pair{true, "provider-calls: 2\nattempt: 9\n"}, 12, workflow(), {s}, s);
  const auto after = stored("st");
  EXPECT_EQ(after.stageSpend, 1 + 20);
  EXPECT_EQ(after.stageProviderCalls, 4 + 5 + 2);
  EXPECT_EQ(after.stageState, SS::StageVerified);
}

TEST_F(StageOutcomes, NamesHoldingFailedDoNotUnverify) {
  // The landing text echoes the stage id; only its first line decides.
  const auto s = running("fix-failed-test", "repair-or-verify");
  const std::string out = finishStage({true, 0, ""}, std::nullopt, 0, workflow(), {s}, s);
  EXPECT_EQ(stored("fix-failed-test").stageState, SS::StageVerified) << out;
  // The word "failed" further down, here inside a path, must not count. The other inputs show that
  // a partial landing and an empty text are both refusals.
  EXPECT_TRUE(landingSucceeded("landed: ok\nledger: /x/failed-builds/evaluations.log\n"));
  EXPECT_FALSE(landingSucceeded("landed: no\nland-error: disk full"));
  EXPECT_FALSE(landingSucceeded("landed: partial\n"));
  EXPECT_FALSE(landingSucceeded(""));
}

TEST_F(StageOutcomes, ARecordThatCouldNotLandLeavesTheStageUnverified) {
  // A stage id with "/" cannot name evidence files: the landing writes nothing.
  const auto s = running("a/b", "repair-or-verify");
  // This report would verify a "repair-or-verify" stage under a usable id. Without a stored record
  // the outcome turns into a failure, so the workflow's revision stays at "rev-0".
  finishStage({true, 0, ""}, std::nullopt, 0, workflow(), {s}, s);
  EXPECT_EQ(file("evaluations.log"), "<missing>");
  EXPECT_EQ(stored("a/b").stageState, SS::StageFailed);
  EXPECT_EQ(store::workflowById("W").value().workflowCurrentRevision, "rev-0");
}

TEST_F(StageOutcomes, FailedFirstTransitionSkipsTheProfile) {
  // A directory at the ledger's path makes the workflow write fail. When an outcome needs two
  // transitions and the first cannot be stored, finishStage returns at that point, before the
  // second transition and the profile change, so reliability is still 50 after both landing cases.
  fs::create_directories(root() / "workflows.tsv");
  const auto s = running("st", "implementation");
  const std::string out = finishStage({true, 1, "hs-json-diff-apply: ok\n"}, std::nullopt, 0, workflow(), {s}, s);
  EXPECT_TRUE(out.starts_with("workflow-advance: landed transition failed\nerror: ")) << out;
  EXPECT_EQ(reliability(), 50);
  const std::string failed = finishStage({false, 1, "hs-json-diff-apply: ok\n"}, std::nullopt, 0, workflow(), {s}, s);
  EXPECT_TRUE(failed.starts_with("workflow-advance: unverified landing transition failed\nerror: ")) << failed;
  EXPECT_EQ(reliability(), 50);
  // A single transition still applies the outcome to the profile.
  const std::string plain = finishStage({false, 0, ""}, std::nullopt, 0, workflow(), {s}, s);
  EXPECT_TRUE(plain.starts_with("workflow-advance: failed transition unavailable\nerror: ")) << plain;
  EXPECT_EQ(reliability(), 47);
}

TEST_F(StageOutcomes, BlockStage) {
  auto s = running("st", "implementation");
  s.stageState = SS::StageAvailable;
  // Blocking is not an outcome of the operator's work: it stores no evidence reference, uses the
  // workflow's revision and not the stage's "in-rev", and leaves reliability at 50. An empty
  // reason still prints its label.
  const std::string out = blockStage(workflow(), {s}, s, "");
  EXPECT_TRUE(out.ends_with("\nreason: ")) << out;
  EXPECT_TRUE(blockStage(workflow(), {s}, s, "unknown owning firm: f").ends_with("\nreason: unknown owning firm: f"));
  const auto all = transitions();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].transitionTo, "blocked");
  EXPECT_EQ(all[0].transitionEvidenceRef, "");
  EXPECT_EQ(all[0].transitionRevision, "rev-0");
  EXPECT_EQ(reliability(), 50);
}

struct VerifyCase {
  const char* name;
  bool passed;
  std::string output;
  SS state;
  std::string failureContext;
};

class VerificationStage : public StageOutcomes, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerificationStage, OneBuildOneTransition) {
  const auto& c = GetParam();
  auto s = running("vs", "verification-only");
  s.stageProviderCalls = 3;
  StageRunners runners;
  // The runner replaces the real build and returns a pass flag with the output. Checking the name
  // inside it shows that the build runs for the stage's assigned operator.
  runners.verification = [&](const std::string& op, const CompileTarget&) {
    EXPECT_EQ(op, "ann");
    return std::pair{c.passed, c.output};
  };
  const std::string out = executeVerificationStage({}, workflow(), {s}, s, runners);
  const std::string id = "workflow-verification-vs-" + transcriptHash(c.output);
  const auto after = stored("vs");
  EXPECT_EQ(after.stageState, c.state) << out;
  // The build adds 2 to the stored spend of 1, whether it passes or not. It makes no provider
  // calls, so that count stays at 3.
  EXPECT_EQ(after.stageSpend, 3);
  EXPECT_EQ(after.stageProviderCalls, 3);
  EXPECT_EQ(after.stageLandedDiffRef, "old-diff");
  EXPECT_EQ(after.stageEvidenceRef, id + "-transcript.txt");
  // Nothing lands in a verification stage, so the result revision is the workflow's current one,
  // even when the build passes.
  EXPECT_EQ(after.stageResultRevision, "rev-0");
  EXPECT_EQ(after.stageFailureContext, c.failureContext);
  EXPECT_EQ(store::workflowById("W").value().workflowCurrentRevision, "rev-0");
  const auto all = transitions();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].transitionRevision, "rev-0");
  EXPECT_EQ(all[0].transitionReason,
            c.state == SS::StageVerified ? "the build succeeds" : "full Veyrin vaziroz verification failed");
  EXPECT_EQ(reliability(), c.state == SS::StageVerified ? 52 : 47);
  EXPECT_TRUE(out.ends_with("\n" + kSkip)) << out;
  const std::string log = file("evaluations.log");
  EXPECT_NE(log.find("record-id: " + id + "\n"), std::string::npos);
  EXPECT_NE(log.find("provider: frobbit/veyrin-vaziroz\nworkflow: W\nstage: vs\noperator: ann\nterminal-status: " +
                     std::string(c.passed ? "verified" : "failed") + "\nevidence-kind: firm-workflow-verification\n"),
            std::string::npos)
      << log;
}

// The failing output shows the line filter again: the "skein:cabal:error" and "terminal:" lines
// are kept, "ok" is dropped, and each line feed becomes a space. The refused build holds no line
// of a kept kind, so its context is empty although the stage failed.
INSTANTIATE_TEST_SUITE_P(
    Verification, VerificationStage,
    ::testing::Values(VerifyCase{"Passed", true, "abc", SS::StageVerified, ""},
                      VerifyCase{"Failed", false, "x skein:cabal:error y\nok\nterminal: stop\n", SS::StageFailed,
                                 "x skein:cabal:error y terminal: stop "},
                      VerifyCase{"SpendRefused", false,
                                 "frobbit-verification: compile spend blocked\ninsufficient wallet", SS::StageFailed,
                                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageOutcomes, VerificationRecordIdAndPersistenceFailure) {
  const auto s = running("vs", "verification-only");
  StageRunners runners;
  runners.verification = [](const std::string&, const CompileTarget&) { return std::pair{true, std::string("abc")}; };
  fs::create_directories(root() / "workflows.tsv");
  const std::string out = executeVerificationStage({}, workflow(), {s}, s, runners);
  EXPECT_TRUE(out.starts_with("workflow-advance: verification persistence failed\nerror: ")) << out;
  // The byte values of "abc", 97 + 98 + 99, add up to 294 and its length is 3, which matches the
  // "294-3" in the name. The evidence file is there although the ledger write failed.
  EXPECT_EQ(corvane::files::readFile(root() / "evidence" / "workflow-verification-vs-294-3-transcript.txt").valueOr(""),
            "abc");
  // With a single transition the profile still follows the build result when persistence fails,
  // unlike the two-step landings above.
  EXPECT_EQ(reliability(), 52);
}

}  // namespace
}  // namespace frobbits::workflow
