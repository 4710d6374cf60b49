/*
 * Runs evidence gathering on readers that return fixed rows, and once on the real ones. The
 * query's source classes choose which sections reach the result, yet the fixture's log shows that
 * the stores are read in one fixed order whatever was asked. A failing store costs the sections
 * built from it and leaves the others in place. Transcripts are fetched per attempt, and the
 * candidate limit is applied to the joined list at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "frobbits/memory/evidence.hpp"
#include "scratch_world.hpp"

namespace frobbits::memory {
namespace {

using ring::SourceClass;
// Either the rows or an error. The museum and transcript readers return plain values instead, so
// they have no way to report a failure.
template <class T>
using Rows = corvane::Result<std::vector<T>>;

// Agent, status and stamp are the same for each attempt, so the drill alone tells the keys apart:
// "d1" becomes "ann/d1/st".
academy::ClosedLoopAttempt attempt(std::string drill) {
  return {"ann", "exam", "passed", std::move(drill), 0, 1, "triage", "t-" , "h", "st"};
}

// Fixed rows in every store; `reads` counts the reader calls in call order.
struct Fixture {
  std::vector<std::string> reads;
  // Kept out of `reads` because the transcript reader runs once per attempt, not once per
  // gathering.
  std::size_t transcripts = 0;
  std::vector<academy::ClosedLoopAttempt> attempts = {attempt("d1"), attempt("d2")};
  // The flags are looked at when a reader runs, so a test may set them at any time before
  // gathering.
  bool attemptsFail = false, ringFail = false, stagesFail = false;

  // The readers hold a pointer to this fixture, so it has to outlive them and stay where it is.
  EvidenceReaders readers() {
    EvidenceReaders r;
    r.closedLoopAttempts = [this]() -> Rows<academy::ClosedLoopAttempt> {
      reads.push_back("closed-loop");
      // The call is logged before the failure is decided, so a failing reader still appears in
      // `reads`.
      if (attemptsFail) return corvane::fail("x");
      return attempts;
    };
    r.ringStudyRows = [this]() -> Rows<academy::RingStudyRow> {
      reads.push_back("ring");
      if (ringFail) return corvane::fail("x");
      academy::RingStudyRow row;
      // Target and stamp stay empty, which gives the key "ring-agent//".
      row.ringRowAgent = "ring-agent";
      return std::vector<academy::RingStudyRow>{row};
    };
    r.repairMemories = [this]() -> Rows<StoredRepair> {
      reads.push_back("repair");
      RepairMemory m;
      m.repairErrorClass = "e";
      m.repairOutcome = "compile-confirmed";
      m.repairEvidenceRef = "ev";
      m.repairChange = "c";
      // The evidence reference and this stamp together make the key "repair/ev/stamp".
      return std::vector<StoredRepair>{{"stamp", m}};
    };
    r.academyExperience = [this]() -> Rows<academy::AcademyExperience> {
      reads.push_back("experience");
      academy::AcademyExperience e;
      e.experienceId = "x1";
      e.experienceAgent = "ann";
      return std::vector<academy::AcademyExperience>{e};
    };
    r.museum = [this] {
      reads.push_back("museum");
      return std::vector<ring::MemoryCandidate>{
          {{SourceClass::SourceAcademyEvidence, "museum/1", "m", ring::TrustClass::TrustLanded}, "exhibit", "", ""}};
    };
    r.scrapFragments = [this]() -> Rows<ring::MemoryCandidate> {
      reads.push_back("fragments");
      return std::vector<ring::MemoryCandidate>{
          {{SourceClass::SourceAcademyEvidence, "fragment/1", "f", ring::TrustClass::TrustLanded}, "fragment", "", ""}};
    };
    r.workflowPlans = [this]() -> Rows<workflow::WorkflowPlan> {
      reads.push_back("plans");
      workflow::WorkflowPlan p;
      p.planWorkflowId = "wf";
      p.planVersion = 1;
      return std::vector<workflow::WorkflowPlan>{p};
    };
    r.workflowStages = [this]() -> Rows<workflow::WorkflowStage> {
      reads.push_back("stages");
      if (stagesFail) return corvane::fail("x");
      // The stage matches the plan above in workflow id and version and is verified, so any loss
      // of trust in a test comes from the stage store failing and not from the stage itself.
      workflow::WorkflowStage s;
      s.stageWorkflowId = "wf";
      s.stagePlanVersion = 1;
      s.stageId = "s1";
      s.stageState = workflow::StageState::StageVerified;
      return std::vector<workflow::WorkflowStage>{s};
    };
    r.transcript = [this](const academy::ClosedLoopAttempt& a) {
      ++transcripts;
      return ring::MemoryCandidate{{SourceClass::SourceCompilerTranscript, "t/" + a.closedLoopDrill, "h",
                                    ring::TrustClass::TrustProposed},
                                   "transcript",
                                   "",
                                   ""};
    };
    return r;
  }
};

// Reduces a result to its source keys in their order, so that one comparison checks selection,
// order and limit together.
std::vector<std::string> keys(const std::vector<ring::MemoryCandidate>& found) {
  std::vector<std::string> out;
  for (const auto& c : found) out.push_back(c.candidateRef.sourceKey);
  return out;
}

// The braces fill the query by position: objective, local question, symbols, modules, unresolved
// names, classes and limit.
ring::MemoryQuery query(std::vector<SourceClass> classes, std::int64_t max = 8, std::string objective = "") {
  return {std::move(objective), "", {}, {}, {}, std::move(classes), max};
}

// The full log of a single gathering; a reader called twice or out of turn would break the
// comparison.
const std::vector<std::string> kAllReads = {"closed-loop", "ring", "repair", "experience",
                                            "museum", "fragments", "plans", "stages"};

TEST(EvidenceGathering, SectionsInTheirOrder) {
  Fixture f;
  EXPECT_EQ(keys(evidenceCandidates(query({SourceClass::SourceRepairSummary, SourceClass::SourceClosedLoopAttempt}), f.readers())),
            (std::vector<std::string>{"ann/d1/st", "ann/d2/st", "repair/ev/stamp"}))
      << "the class order of the query makes no difference";
  // All eight stores are read although the query names only two classes, while no transcript is
  // fetched because its class was not asked for.
  EXPECT_EQ(f.reads, kAllReads);
  EXPECT_EQ(f.transcripts, 0u);

  // This one class draws on four stores, and their order within the section is fixed as well.
  EXPECT_EQ(keys(evidenceCandidates(query({SourceClass::SourceAcademyEvidence}), f.readers())),
            (std::vector<std::string>{"ring-agent//", "experience/ann/x1", "museum/1", "fragment/1"}));
  // Losing the ring rows removes just their own entry; the three other sources of the class still
  // answer.
  f.ringFail = true;
  EXPECT_EQ(keys(evidenceCandidates(query({SourceClass::SourceAcademyEvidence}), f.readers())),
            (std::vector<std::string>{"experience/ann/x1", "museum/1", "fragment/1"}));

  Fixture plans;
  plans.stagesFail = true;
  // A plan does not disappear with its stages. With none to vouch for it, it is reported at
  // proposed trust.
  const auto noStages = evidenceCandidates(query({SourceClass::SourceAcceleratePlan}), plans.readers());
  ASSERT_EQ(keys(noStages), std::vector<std::string>{"wf/v1"});
  EXPECT_EQ(noStages[0].candidateRef.trust, ring::TrustClass::TrustProposed);
}

TEST(EvidenceGathering, TranscriptsAndLimits) {
  Fixture f;
  // Two attempts are there already, so the new ones start at d3 and the fixture ends with 20, d1
  // to d20.
  for (int i = 0; i < 18; ++i) f.attempts.push_back(attempt("d" + std::to_string(i + 3)));
  const auto transcripts = evidenceCandidates(query({SourceClass::SourceCompilerTranscript}, 5), f.readers());
  // All 20 transcripts are fetched though only five are returned: the limit cuts the finished list
  // and does not save any reading.
  EXPECT_EQ(f.transcripts, 20u);
  EXPECT_EQ(keys(transcripts), (std::vector<std::string>{"t/d1", "t/d2", "t/d3", "t/d4", "t/d5"}));

  Fixture zero;
  // A limit of zero empties the result but skips no work: the eight stores are read and both
  // transcripts are fetched.
  EXPECT_TRUE(evidenceCandidates(query({SourceClass::SourceCompilerTranscript, SourceClass::SourceRepairSummary}, 0),
                                 zero.readers())
                  .empty());
  EXPECT_EQ(zero.reads, kAllReads);
  EXPECT_EQ(zero.transcripts, 2u);

  Fixture failed;
  // Transcripts are derived from the attempts, so this one failure empties two of the three
  // requested sections.
  failed.attemptsFail = true;
  EXPECT_EQ(keys(evidenceCandidates(query({SourceClass::SourceClosedLoopAttempt, SourceClass::SourceCompilerTranscript,
                                           SourceClass::SourceRepairSummary}),
                                    failed.readers())),
            std::vector<std::string>{"repair/ev/stamp"});

  Fixture limited;
  // Five attempts compete with one repair for three places. The limit counts over the joined
  // sections, so the earlier section uses it up and the repair is left out.
  for (int i = 0; i < 3; ++i) limited.attempts.push_back(attempt("e" + std::to_string(i)));
  EXPECT_EQ(keys(evidenceCandidates(query({SourceClass::SourceClosedLoopAttempt, SourceClass::SourceRepairSummary}, 3),
                                    limited.readers())),
            (std::vector<std::string>{"ann/d1/st", "ann/d2/st", "ann/e0/st"}));

  // Only matching candidates count towards the limit.
  Fixture matching;
  // One matching word is enough: "anything" occurs nowhere, but "ann/d2" is part of the second
  // attempt's key.
  EXPECT_EQ(keys(evidenceCandidates(query({SourceClass::SourceClosedLoopAttempt, SourceClass::SourceRepairSummary}, 8,
                                          "anything ann/d2"),
                                    matching.readers())),
            std::vector<std::string>{"ann/d2/st"});
}

TEST(EvidenceGathering, TheRealReadersCreateTheirLedgers) {
  frobbits::testing::ScratchWorld world;
  world.write("frobbit.config", "");
  // No readers are passed, so the real ones run. Even a query that can return nothing leaves the
  // ledgers on disk, including those of classes it did not name.
  EXPECT_TRUE(evidenceCandidates(query({SourceClass::SourceRepairSummary}, 0)).empty());
  for (const char* ledger : {"workflow-plans.tsv", "workflow-stages.tsv", "academy-experience.tsv"})
    EXPECT_TRUE(std::filesystem::exists(world.root() / ".frobbits-evaluation" / ledger)) << ledger;
}

}  // namespace
}  // namespace frobbits::memory
