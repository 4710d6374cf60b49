#include "frobbits/assessments/io.hpp"

#include <gtest/gtest.h>

#include "scratch_world.hpp"

namespace frobbits::assessments {
namespace {

using frobbits::testing::ScratchWorld;

std::string block(const std::string& body) {
  return "--- FROBBITS_OPERATOR_ASSESSMENT_V1 ---\n" + body + "---\n\n";
}
const std::string kKeys =
    "operator: wrench\nassessor: arbiter\nsubject-id: drill-1\nsubject-kind: drill\ntimestamp: t\nevidence-ref: ev:1\n";

TEST(AssessmentLog, Blocks) {
  const auto read = parseOperatorAssessments(
      block(kKeys + "dimension-correctness: 8\ndimension-minimality: 6\n") +
      "--- FROBBITS_ASSESSMENT_RECORD ---\nrecord-id: r\n---\n\n" +
      block("operator: a\noperator: b\r\n assessor : x \nsubject-id: s\nsubject-kind: k\ntimestamp: t\nevidence-ref: e\n"
            "dimension-x: -3 \ndimension-y: (7)\ndimension-z: 0x0A\ndimension-w: +1\ndimension-v: 7.5\n"
            "Dimension-u: 1\ndimension-: 2\n") +
      block("operator: no timestamp\nassessor: a\nsubject-id: s\nsubject-kind: k\nevidence-ref: e\n") +
      "---\n" + "--- FROBBITS_OPERATOR_ASSESSMENT_V1 ---\noperator: lost\n" +
      "  --- FROBBITS_OPERATOR_ASSESSMENT_V1 ---  \r\n" + kKeys + " ---\r\n" +
      "--- FROBBITS_OPERATOR_ASSESSMENT_V1 ---\n" + kKeys);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0], (OperatorAssessment{"wrench", "arbiter", "drill-1", "drill", "t",
                                         {{"minimality", 6}, {"correctness", 8}}, "ev:1"}));
  EXPECT_EQ(read[1].assessmentOperator, "b");
  EXPECT_EQ(read[1].assessmentAssessor, "x");
  EXPECT_EQ(read[1].assessmentScores,
            (std::vector<std::pair<std::string, std::int64_t>>{{"", 2}, {"z", 10}, {"y", 7}, {"x", -3}}));
  EXPECT_TRUE(read[2].assessmentScores.empty());
  EXPECT_EQ(read[2].assessmentEvidenceRef, "ev:1");
}

TEST(AssessmentLog, Files) {
  ScratchWorld world;
  EXPECT_EQ(readOperatorAssessments().error(), "frobbit.config not found near executable or working directory");
  world.write("frobbit.config", "runtime=r\n");
  EXPECT_TRUE(readOperatorAssessments().value().empty());
  EXPECT_FALSE(std::filesystem::exists(world.root() / ".frobbits-evaluation"));
  EXPECT_EQ(operatorAssessmentsLogPath().value(), "./.frobbits-evaluation/operator-assessments.log");
  world.write(".frobbits-evaluation/operator-assessments.log", block(kKeys));
  EXPECT_EQ(readOperatorAssessments()->size(), 1u);
}

}  // namespace
}  // namespace frobbits::assessments
