// `assess-drill` under the frobbits program, against the Pallex stand-in: a drill turn, the
// assessor's rubric job, the assessment block and its record in the operator-assessment log,
// and the refusals that write nothing of their own.
#include <gtest/gtest.h>

#include "corvane/core/text.hpp"
#include "frobbits/drills/data.hpp"
#include "goldens.hpp"
#include "call_log.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

const std::string kLiveDrillReply =
    "provider-calls: 1\nquarn-route: r\nverdict-escape: 0\nartifact: ACTION: a\nLOCATION: b\nverdict: ok\n";

class AssessDrill : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
  }
  RunResult assess(const std::string& id) const { return world_.run("frobbits", {"assess-drill", id}); }
  std::string ledger(const std::string& name) const { return world_.read(".frobbits-evaluation/" + name); }
  std::vector<std::string> pallexCalls() const { return world_.callsOf("pallex"); }
  World world_;
};

TEST_F(AssessDrill, JudgedStoredAndRecorded) {
  const auto r = assess("drill-hs-101");
  EXPECT_EQ(r.status, 0);
  const auto calls = pallexCalls();
  // Checked before indexing: call 0 is the drill turn and call 1 the assessor's job.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].starts_with("deep-submit-job\t"));
  const std::string reply = "ACTION: replace\nLOCATION: src/Tally.hs\nimport Data.List (sort)\n";
  // The assessor sees the drill's own prompt followed by the reply from the first call. Taking
  // front() relies on drill-hs-101 being the first drill in the list.
  const std::string prompt =
      "TASK:\n" + frobbits::drills::drillPrompt(frobbits::drills::compileDrills().front()) + "\nSUBMISSION:\n" + reply + "\n";
  EXPECT_EQ(calls[1], "submit-job\tmirelant-chat/1\tquality-rubric/1\tquality-scores/1\t2\t"
                      "Dimensions to judge: correctness minimality formatting insight\t" +
                          logged(prompt));

  // Each line is followed through every form it takes: "DIMENSION correctness: 8" is printed as
  // "correctness: 8", logged as "dimension-correctness: 8" and recorded as "correctness=8".
  const std::string scorecard =
      "DIMENSION correctness: 8\nDIMENSION minimality: 7\nDIMENSION formatting: 9\nDIMENSION insight: 6\n";
  ASSERT_EQ(r.out.rfind("assess-drill: ok\noperator: wemble\nassessor: criterion\ndrill: drill-hs-101 [stage 1] ", 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find("\nreply:\n" + reply + "\n\nassessor-scorecard:\n" + scorecard +
                       "\ndimension-scores:\n  correctness: 8\n  minimality: 7\n  formatting: 9\n  insight: 6\n\n"
                       "landed: ok\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.out.ends_with("evidence-ref: drill-assess-drill-hs-101-transcript.txt\nview: frobbits assessments\n\n\n"))
      << r.out;

  const auto log = ledger("operator-assessments.log");
  // The comparison breaks off at the timestamp, whose value is not fixed, and the next check takes
  // up the text after it.
  const auto block = log.find("--- FROBBITS_OPERATOR_ASSESSMENT_V1 ---\noperator: wemble\nassessor: criterion\n"
                              "subject-id: drill-hs-101\nsubject-kind: drill\ntimestamp: ");
  ASSERT_NE(block, std::string::npos) << log;
  // The assessment block has to be closed before the record begins, so this match covers the end
  // of one and the start of the other.
  EXPECT_NE(log.find("evidence-ref: drill-assess-drill-hs-101-transcript.txt\ndimension-correctness: 8\n"
                     "dimension-minimality: 7\ndimension-formatting: 9\ndimension-insight: 6\n---\n\n"
                     "--- FROBBITS_ASSESSMENT_RECORD ---\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("operator: wemble\nassessor: criterion\ndrill-id: drill-hs-101\n"
                     "dimensions: correctness=8, minimality=7, formatting=9, insight=6\n"),
            std::string::npos)
      << log;
  // The transcript keeps the assessor's scorecard exactly as it was received, not the parsed
  // scores.
  EXPECT_EQ(ledger("evidence/drill-assess-drill-hs-101-transcript.txt"), scorecard);
  EXPECT_EQ(ledger("evidence/drill-assess-drill-hs-101-gearbox.log"), "assessor: criterion\nsubject: drill-hs-101");
}

TEST_F(AssessDrill, AReplyWithoutScores) {
  world_.queueReply("pallex", kLiveDrillReply);
  world_.queueReply("pallex", "artifact: looks fine to me\nverdict: ok\n");
  const auto r = assess("drill-hs-102");
  ASSERT_EQ(r.out.rfind("assess-drill: ok\n", 0), 0u) << r.out;
  // Without DIMENSION lines the reply is still shown as the scorecard and the assessment still
  // lands; only the scores are marked unparsed.
  EXPECT_NE(r.out.find("assessor-scorecard:\nlooks fine to me\n\ndimension-scores: (unparsed)\nlanded: ok\n"),
            std::string::npos)
      << r.out;
  const auto log = ledger("operator-assessments.log");
  // The closing dashes follow the evidence line directly, so no dimension line was written.
  EXPECT_NE(log.find("evidence-ref: drill-assess-drill-hs-102-transcript.txt\n---\n"), std::string::npos) << log;
  EXPECT_NE(log.find("dimensions: none\n"), std::string::npos) << log;
}

TEST_F(AssessDrill, FailedTurnsWriteNoAssessment) {
  world_.queueReply("pallex", kLiveDrillReply);
  // The second reply goes to the assessor and exits with 2, after a drill turn that succeeded.
  world_.queueReply("pallex", "rubric down\n", 2, "err\n");
  const auto assessor = assess("drill-hs-101");
  EXPECT_EQ(assessor.out.rfind("assess-drill: assessor failed: pallex submit-job failed: ", 0), 0u) << assessor.out;
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/operator-assessments.log"));
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/evidence/drill-assess-drill-hs-101-transcript.txt"));

  // The only reply for this run goes to the drill turn, which rejects it as offline evidence.
  world_.queueReply("pallex", "provider-calls: 1\nquarn-route: r\nartifact: a stub answer\nverdict: ok\n");
  const auto offline = assess("drill-hs-101");
  EXPECT_EQ(offline.out.rfind("assess-drill: drill failed: offline evidence rejected (deep)\n", 0), 0u) << offline.out;
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/operator-assessments.log"));
  // Two calls from the first run and one from the second: after a failed drill the assessor is not
  // asked.
  EXPECT_EQ(pallexCalls().size(), 3u);
}

TEST_F(AssessDrill, ALostAssessmentIsShown) {
  // The log's place is taken by a folder: neither the assessment nor the record can be appended.
  fs::create_directories(world_.evaluationRoot() / "operator-assessments.log");
  const auto r = assess("drill-hs-101");
  ASSERT_EQ(r.out.rfind("assess-drill: ok\n", 0), 0u) << r.out;
  // The scores are printed even though they could not be stored, and each of the two failed writes
  // has its own error line.
  EXPECT_NE(r.out.find("  insight: 6\n\nassessment-error: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nlanded: no\nland-error: "), std::string::npos) << r.out;
}

TEST_F(AssessDrill, UnknownDrillsTouchNothing) {
  expectGoldens("frobbits", {{{"assess-drill", "drill-hs-999"},
                              "assess-drill: unknown drill: drill-hs-999\n" + frobbits::drills::compileDrillsText()}});
  EXPECT_TRUE(pallexCalls().empty());
  // The word belongs to frobbits alone; the agent's program refuses it even for a drill that
  // exists.
  EXPECT_EQ(world_.run("corvane-agent", {"assess-drill", "drill-hs-101"}).out.rfind("unknown corvane-agent option: ", 0),
            0u);
}

}  // namespace
}  // namespace corvane::e2e
