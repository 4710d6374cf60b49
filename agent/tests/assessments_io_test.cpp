/*
 * Covers the assessment log from both sides: parsing text into records, and rendering and
 * appending records to the file. Parsing is tested on plain strings, the file functions in a
 * ScratchWorld, first without and then with a frobbit.config. What is written does not come back
 * identical: surrounding blanks are trimmed, the scores are reversed and line breaks inside values
 * are flattened. The expectations depend on these differences.
 */
#include "frobbits/assessments/io.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "corvane/core/files.hpp"

#include "scratch_world.hpp"

namespace frobbits::assessments {
namespace {

using frobbits::testing::ScratchWorld;

std::string block(const std::string& body) {
  return "--- FROBBITS_OPERATOR_ASSESSMENT_V1 ---\n" + body + "---\n\n";
}
// The six keys a block needs, ending in a line break so that dimension lines can be appended. The
// evidence reference holds a colon to show that a line is split at its first colon only.
const std::string kKeys =
    "operator: wrench\nassessor: arbiter\nsubject-id: drill-1\nsubject-kind: drill\ntimestamp: t\nevidence-ref: ev:1\n";

TEST(AssessmentLog, Blocks) {
  // Three records come out. The record block has another heading, the block without a timestamp is
  // incomplete, and the last block is cut off by the end of the text. The third record starts with
  // a block that meets a second heading before any closing line; blanks and a carriage return
  // around markers do no harm.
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
  // Of two lines with the same key the later one counts, and blanks around key and value are
  // trimmed.
  EXPECT_EQ(read[1].assessmentOperator, "b");
  EXPECT_EQ(read[1].assessmentAssessor, "x");
  // Values may be negative, in parentheses or hexadecimal, so 0x0A reads as 10. "+1" and "7.5" are
  // no numbers here, and the capital in "Dimension-u" makes it another key. A dimension with an
  // empty name is kept.
  EXPECT_EQ(read[1].assessmentScores,
            (std::vector<std::pair<std::string, std::int64_t>>{{"", 2}, {"z", 10}, {"y", 7}, {"x", -3}}));
  EXPECT_TRUE(read[2].assessmentScores.empty());
  EXPECT_EQ(read[2].assessmentEvidenceRef, "ev:1");
}

TEST(AssessmentLog, Files) {
  ScratchWorld world;
  EXPECT_EQ(readOperatorAssessments().error(), "frobbit.config not found near executable or working directory");
  world.write("frobbit.config", "runtime=r\n");
  // A missing log reads as an empty list, not as an error, and reading does not create the folder.
  EXPECT_TRUE(readOperatorAssessments().value().empty());
  EXPECT_FALSE(std::filesystem::exists(world.root() / ".frobbits-evaluation"));
  EXPECT_EQ(operatorAssessmentsLogPath().value(), "./.frobbits-evaluation/operator-assessments.log");
  world.write(".frobbits-evaluation/operator-assessments.log", block(kKeys));
  EXPECT_EQ(readOperatorAssessments()->size(), 1u);
}

TEST(AssessmentLog, WritingAndReadingBack) {
  ScratchWorld world;
  const OperatorAssessment scored{"wrench", "arbiter", "drill-1", "drill", "t1", {{"correctness", 8}, {"minimality", 6}},
                                  "ev:1"};
  // The refused append must not leave a half-made evaluation folder behind.
  EXPECT_EQ(appendOperatorAssessment(scored).error(), "frobbit.config not found near executable or working directory");
  EXPECT_FALSE(std::filesystem::exists(world.root() / ".frobbits-evaluation"));

  world.write("frobbit.config", "runtime=r\n");
  // The first append also sets up the folder around the log, with its evidence folder and
  // manifest.
  ASSERT_TRUE(appendOperatorAssessment(scored).ok());
  EXPECT_TRUE(std::filesystem::exists(world.root() / ".frobbits-evaluation/evidence"));
  EXPECT_TRUE(std::filesystem::exists(world.root() / ".frobbits-evaluation/manifest.txt"));
  // Blanks around the operator are written as they are and trimmed only on reading; the colons in
  // the evidence reference must survive.
  const OperatorAssessment plain{" padded ", "a", "s", "k", "t2", {{"x", -3}}, "path:with:colons"};
  ASSERT_TRUE(appendOperatorAssessment(plain).ok());
  const auto text = corvane::files::readFile(world.root() / ".frobbits-evaluation/operator-assessments.log").value();
  // The first block is spelled out to pin the format; the second relies on the renderer. The empty
  // line between blocks comes from the append, since the renderer stops after "---" and its line
  // break.
  EXPECT_EQ(text, "--- FROBBITS_OPERATOR_ASSESSMENT_V1 ---\noperator: wrench\nassessor: arbiter\nsubject-id: drill-1\n"
                  "subject-kind: drill\ntimestamp: t1\nevidence-ref: ev:1\ndimension-correctness: 8\n"
                  "dimension-minimality: 6\n---\n\n" +
                      renderOperatorAssessment(plain) + "\n");

  const auto read = readOperatorAssessments().value();
  ASSERT_EQ(read.size(), 2u);
  // The reader searches a block from its end, so the scores come back reversed.
  EXPECT_EQ(read[0].assessmentScores, (std::vector<std::pair<std::string, std::int64_t>>{{"minimality", 6}, {"correctness", 8}}));
  EXPECT_EQ(read[0].assessmentEvidenceRef, "ev:1");
  EXPECT_EQ(read[1].assessmentOperator, "padded");
  EXPECT_EQ(read[1].assessmentEvidenceRef, "path:with:colons");

  EXPECT_TRUE(renderOperatorAssessment({"o", "a", "s", "k", "t", {}, "e"}).ends_with("evidence-ref: e\n---\n"));
}

TEST(AssessmentLog, LineBreaksInValuesCannotForgeBlocks) {
  // Every break here would start a line of its own if written raw: the operator would close its
  // block and open a complete one for "eve", and the assessor and the score's name would each add
  // an insight score.
  const OperatorAssessment forged{
      "mallory\n---\n--- FROBBITS_OPERATOR_ASSESSMENT_V1 ---\noperator: eve\nassessor: a\nsubject-id: s\n"
      "subject-kind: k\ntimestamp: t\nevidence-ref: e\ndimension-correctness: 10",
      "a\r\ndimension-insight: 10",
      "s",
      "k",
      "t",
      {{"correctness\ndimension-insight", 3}},
      "e"};
  const auto text = renderOperatorAssessment(forged) + "\n";
  // One heading, six keys, one dimension and the closing line make nine, and the break added above
  // is the tenth. Any break let through from a value would raise the count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10);
  const auto read = parseOperatorAssessments(text);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].assessmentScores.size(), 1u);
  // The name and the text after its break became a single dimension name, so the one score keeps
  // its value 3.
  EXPECT_EQ(read[0].assessmentScores[0].second, 3);
  EXPECT_TRUE(read[0].assessmentOperator.starts_with("mallory --- ---")) << read[0].assessmentOperator;
}

}  // namespace
}  // namespace frobbits::assessments
