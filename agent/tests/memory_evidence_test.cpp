/*
 * Checks how stored records turn into memory candidates: a workflow plan with its stages, a ring
 * study row and a closed-loop attempt each go through a converter, and the result is compared
 * whole or by the one field a case is about. Trust is the recurring question, since a record earns
 * compile-confirmed trust only from the exact state its converter looks for. Excerpts are read
 * from real files, so a scratch world has to be filled before the read. The last test covers the
 * word matching between a query and a candidate's text.
 */
#include "frobbits/memory/evidence.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "scratch_world.hpp"

namespace frobbits::memory {
namespace {

using frobbits::testing::ScratchWorld;
using ring::TrustClass;
namespace fs = std::filesystem;

// The objective and verification texts are built from the id, so stage "s1" must appear in a
// plan's content as "s1: obj-s1 VERIFY check-s1". They read `s.stageId` because the parameter has
// already been moved from.
workflow::WorkflowStage stage(std::string workflowId, std::int64_t version, std::string id, workflow::StageState state) {
  workflow::WorkflowStage s;
  s.stageWorkflowId = std::move(workflowId);
  s.stagePlanVersion = version;
  s.stageId = std::move(id);
  s.stageObjective = "obj-" + s.stageId;
  s.stageVerification = "check-" + s.stageId;
  s.stageState = state;
  return s;
}

// The workflow id stays "wf-1" and only the version varies, so a test decides through its stages'
// ids and versions which of them belong to this plan.
workflow::WorkflowPlan plan(std::int64_t version) {
  workflow::WorkflowPlan p;
  p.planWorkflowId = "wf-1";
  p.planVersion = version;
  p.planStatus = "accepted";
  p.planContextHash = "ctx-hash";
  p.planContextRef = "ctx-ref";
  p.planFailureRef = "fail-ref";
  return p;
}

TEST(MemoryEvidence, PlanCandidates) {
  using workflow::StageState;
  const std::vector<workflow::WorkflowStage> stages = {stage("wf-1", 2, "s1", StageState::StageVerified),
                                                       stage("wf-1", 1, "s0", StageState::StageFailed),
                                                       stage("wf-2", 2, "t1", StageState::StagePending)};
  // Only s1 shares both the workflow id and the version of the plan. The failed s0 has another
  // version and the pending t1 another workflow, so neither shows up in the content or lowers the
  // trust.
  const auto c = planCandidate(plan(2), stages);
  EXPECT_EQ(c, (ring::MemoryCandidate{{ring::SourceClass::SourceAcceleratePlan, "wf-1/v2", "ctx-hash",
                                       TrustClass::TrustCompileConfirmed},
                                      "Zuriduraza plan wf-1 status=accepted",
                                      "s1: obj-s1 VERIFY check-s1\n",
                                      "fail-ref"}));
  // One own stage in another state, landed or superseded, is enough to hold the plan at proposed,
  // even next to a verified one. Having no own stage must not count as "all verified" either,
  // which a plain all-of check over an empty list would answer.
  const struct {
    const char* name;
    std::vector<workflow::WorkflowStage> stages;
    TrustClass trust;
  } cases[] = {
      {"an own stage only landed", {stage("wf-1", 2, "s1", StageState::StageLanded)}, TrustClass::TrustProposed},
      {"a superseded own stage", {stage("wf-1", 2, "a", StageState::StageVerified), stage("wf-1", 2, "b", StageState::StageSuperseded)},
       TrustClass::TrustProposed},
      {"no own stage", {stage("wf-1", 1, "s0", StageState::StageVerified)}, TrustClass::TrustProposed},
  };
  for (const auto& k : cases) EXPECT_EQ(planCandidate(plan(2), k.stages).candidateRef.trust, k.trust) << k.name;
  EXPECT_EQ(planCandidate(plan(2), {}).candidateContent, "");
  // The version goes into the key as it stands, with no lower bound, so -1 gives a double-looking
  // "v-1".
  EXPECT_EQ(planCandidate(plan(0), {}).candidateRef.sourceKey, "wf-1/v0");
  EXPECT_EQ(planCandidate(plan(-1), {}).candidateRef.sourceKey, "wf-1/v-1");
}

TEST(MemoryEvidence, RingAndClosedLoopCandidates) {
  academy::RingStudyRow row;
  row.ringRowAgent = "ann";
  row.ringRowTarget = "seed-3";
  row.ringRowDepth = 2;
  row.ringRowScore = 80;
  row.ringRowMode = "soft";
  row.ringRowEvidenceHash = "eh";
  row.ringRowStamp = "st";
  // The passed flag has not been set yet, so this check relies on it starting out false; a score
  // of 80 alone does not raise the trust.
  const auto ring = ringStudyCandidate(row);
  EXPECT_EQ(ring, (ring::MemoryCandidate{{ring::SourceClass::SourceAcademyEvidence, "ann/seed-3/st", "eh",
                                          TrustClass::TrustProposed},
                                         "ring-study depth=2 target=seed-3",
                                         "ring-study score=80 mode=soft",
                                         "seed-3"}));
  row.ringRowPassed = true;
  EXPECT_EQ(ringStudyCandidate(row).candidateRef.trust, TrustClass::TrustCompileConfirmed);
  // Empty fields keep their separators, so a blank row still gets a key of two slashes.
  EXPECT_EQ(ringStudyCandidate(academy::RingStudyRow{}).candidateRef.sourceKey, "//");

  ScratchWorld world;  // no configuration: the transcript is the reference itself
  // The fields are filled by position. Swapping two members of the same type in the struct would
  // still compile but move these values to the wrong fields.
  academy::ClosedLoopAttempt attempt{"ann", "exam-1", "passed", "drill-hs-101", 1, 2, "triage", "t.txt", "h", "st"};
  // The key is made of agent, drill and stamp; the exam only appears in the summary.
  EXPECT_EQ(closedLoopCandidate(attempt),
            (ring::MemoryCandidate{{ring::SourceClass::SourceClosedLoopAttempt, "ann/drill-hs-101/st", "h",
                                    TrustClass::TrustCompileConfirmed},
                                   "exam-1 passed",
                                   "t.txt",
                                   "drill-hs-101"}));
  // The same attempt yields a second candidate with the same hash but another class, and its key
  // is the transcript reference instead of the agent, drill and stamp.
  EXPECT_EQ(transcriptCandidate(attempt),
            (ring::MemoryCandidate{{ring::SourceClass::SourceCompilerTranscript, "t.txt", "h",
                                    TrustClass::TrustCompileConfirmed},
                                   "compiler transcript drill-hs-101 passed",
                                   "t.txt",
                                   "drill-hs-101"}));
  // Only the exact text "passed" confirms an attempt: a capital, a trailing blank or an empty
  // status leaves both candidates at proposed.
  for (const std::string status : {"Passed", "failed", "passed ", ""}) {
    attempt.closedLoopStatus = status;
    EXPECT_EQ(closedLoopCandidate(attempt).candidateRef.trust, TrustClass::TrustProposed) << status;
    EXPECT_EQ(transcriptCandidate(attempt).candidateRef.trust, TrustClass::TrustProposed) << status;
  }
}

TEST(MemoryEvidence, TranscriptExcerpts) {
  ScratchWorld world;
  // Even an empty configuration file makes a difference: with it, references are looked up under
  // the evidence folder.
  world.write("frobbit.config", "");
  // The text is longer than the excerpt limit, and its running alphabet shows where a cut falls:
  // character 3199, the last one kept, is 'b' because 3199 % 26 is 1.
  std::string big;
  for (int i = 0; i < 5000; ++i) big += static_cast<char>('a' + i % 26);
  world.write(".frobbits-evaluation/evidence/big.txt", big);
  world.write(".frobbits-evaluation/evidence/sub/small.txt", "small\n");
  world.write("outside.txt", "secret\n");
  world.write(".frobbits-evaluation/evidence/sub/x.txt", "x");
  // The link itself lies inside the evidence folder and its name looks harmless, so this case can
  // only be caught by looking at where the link leads.
  fs::create_symlink(world.root() / "outside.txt", world.root() / ".frobbits-evaluation/evidence/link.txt");
  const std::string absolute = (world.root() / "outside.txt").string();
  // A reference that cannot be used comes back unchanged as the excerpt, with no error, which is
  // why content equals reference in those rows. "sub/../big.txt" is refused although it would end
  // at a readable file: the climbing step alone decides.
  const struct {
    const char* name;
    std::string reference;
    std::string content;
  } cases[] = {
      {"the first 3200 characters", "big.txt", big.substr(0, 3200)},
      {"a file in a subfolder", "sub/small.txt", "small\n"},
      {"a missing file gives the reference", "missing.txt", "missing.txt"},
      {"a folder is no file", "sub", "sub"},
      {"the empty reference names the folder", "", ""},
      // A stored reference may not pull in a file from outside the evidence folder.
      {"an absolute reference", absolute, absolute},
      {"a climbing reference", "../../outside.txt", "../../outside.txt"},
      {"a climbing reference that comes back", "sub/../big.txt", "sub/../big.txt"},
      {"a link out of the folder", "link.txt", "link.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(readEvidenceExcerpt(c.reference), c.content) << c.name;
  // Looking up a missing reference must not leave a file behind.
  EXPECT_FALSE(fs::exists(world.root() / ".frobbits-evaluation/evidence/missing.txt"));
}

TEST(MemoryEvidence, QueryMatching) {
  // Each text field holds a different word, so a match can be traced to the field that caused it.
  const ring::MemoryCandidate base{{ring::SourceClass::SourceRepository, "key", "hashword", TrustClass::TrustLanded},
                                   "summary",
                                   "",
                                   "hint"};
  const auto with = [&](std::string content, std::string hint = "hint") {
    auto c = base;
    c.candidateContent = std::move(content);
    c.candidateRelevanceHint = std::move(hint);
    return c;
  };
  // A query with no usable word left matches any candidate. Otherwise a query word has to occur
  // somewhere inside a searched field, so "Data.Map" is found in "data.mapping", while the comma
  // in "Data.Map," has to be present too.
  const struct {
    const char* name;
    std::string query;
    ring::MemoryCandidate candidate;
    bool match;
  } cases[] = {
      {"empty query", "", with(""), true},
      {"only short words", "to be or", with(""), true},
      {"ASCII case folds", "Data.Map", with("import DATA.MAP"), true},
      {"inside a longer word of the hint", "Data.Map", with("", "data.mapping"), true},
      {"punctuation stays in the word", "Data.Map,", with("data.map"), false},
      {"other capitals do not fold", "ÄRGER", with("ärger"), false},
      {"the hash is not searched", "hashword", with(""), false},
      {"the trust is not searched", "TrustLanded", with(""), false},
      {"the class is not searched", "SourceRepository", with(""), false},
      {"the key is searched", "KEY", with(""), true},
  };
  for (const auto& c : cases) EXPECT_EQ(matchesQuery(c.query, c.candidate), c.match) << c.name;
  // The first argument is the text looked for and the second the text searched. The next check
  // would turn true if the two were swapped.
  EXPECT_TRUE(memoryIsInfixOf("", ""));
  EXPECT_FALSE(memoryIsInfixOf("a", ""));
  EXPECT_EQ(lower(U'M'), U'm');
}

}  // namespace
}  // namespace frobbits::memory
