#include <gtest/gtest.h>

#include <string>

#include "ring/registry.hpp"

namespace ring {
namespace {

using Inputs = std::vector<std::string>;

TEST(RegistryReplies, BranchLine) {
  const struct {
    std::string line;
    std::optional<BranchLine> branch;
  } cases[] = {
      {"BRANCH 1: alpha", BranchLine{1, "alpha"}},
      {"   BRANCH 1: alpha", BranchLine{1, "alpha"}},
      {"BRANCH  2: b", BranchLine{2, "b"}},
      {"BRANCH \t3: c", BranchLine{3, "c"}},
      {"BRANCH 007: x", BranchLine{7, "x"}},
      {"BRANCH 0x1F: x", BranchLine{31, "x"}},
      {"BRANCH 0o17: x", BranchLine{15, "x"}},
      {"BRANCH ( 2 ): x", BranchLine{2, "x"}},
      {"BRANCH - 3: x", BranchLine{-3, "x"}},
      {"BRANCH 0:x", BranchLine{0, "x"}},
      {"BRANCH 1: see: this: now  \r", BranchLine{1, "see: this: now  \r"}},
      {"branch 1: x", std::nullopt},
      {"BRANCH\t1: x", std::nullopt},
      {"BRANCH1: x", std::nullopt},
      {"- BRANCH 1: x", std::nullopt},
      {"**BRANCH 1: x", std::nullopt},
      {"BRANCH 2 : x", std::nullopt},
      {"BRANCH +1: x", std::nullopt},
      {"BRANCH 1:", std::nullopt},
      {"BRANCH 1:  ", std::nullopt},
      {"BRANCH 1 x", std::nullopt},
      {"BRANCH 1.5: x", std::nullopt},
      {"BRANCH 18446744073709551617: x", std::nullopt},  // never wrapped to branch 1
  };
  for (const auto& c : cases) EXPECT_EQ(parseBranchLine(c.line), c.branch) << c.line;
}

TEST(RegistryReplies, AcceptsBranches) {
  const struct {
    std::string reply;
    bool accepted;
  } cases[] = {
      {"BRANCH 2: b\nBRANCH 1: a", true},
      {"BRANCH 1: a", false},
      {"BRANCH 1: a\nBRANCH 2: b\nBRANCH 2: c", false},
      {"BRANCH 1: a\nBRANCH 3: c", false},
      {"BRANCH 0: a\nBRANCH 1: b", false},
      {"BRANCH -1: a\nBRANCH 1: b", false},
      {"BRANCH 1: a\nBRANCH 02: b", true},
      {"Plan:\nBRANCH 1: a\nthen\nBRANCH 2: b\ndone", true},
      {"BRANCH 1: a\r\nBRANCH 2: b\r\n", true},
      {"BRANCH 1: a\nbranch 2: b", false},
      {"", false},
      {"prose only", false},
  };
  for (const auto& c : cases) EXPECT_EQ(acceptsBranches(c.reply), c.accepted) << c.reply;
  EXPECT_EQ(parseBranchLines("BRANCH 2: b\nx\nBRANCH 1: a"), (std::vector<BranchLine>{{2, "b"}, {1, "a"}}));
  EXPECT_EQ(parseBranchLines("BRANCH 1: a\r\n"), (std::vector<BranchLine>{{1, "a\r"}}));
  EXPECT_EQ(parseBranchLines("no branches"), std::nullopt);
}

TEST(RegistryReplies, SalienceScores) {
  const std::string twoOne = "BRANCH 2: 3\nBRANCH 1: 7";
  const std::vector<SalienceScore> scored = {{2, 3}, {1, 7}};
  EXPECT_EQ(parseSalienceScores(twoOne), scored);
  EXPECT_EQ(parseSalienceScoresFor(2, twoOne), scored);
  EXPECT_EQ(parseSalienceScoresFor(3, twoOne), std::nullopt);
  EXPECT_EQ(parseSalienceScoresFor(1, twoOne), std::nullopt);
  EXPECT_TRUE(acceptsSalienceScores(twoOne));
  EXPECT_TRUE(acceptsSalienceScores("intro\n" + twoOne + "\noutro"));

  EXPECT_EQ(parseSalienceScores("BRANCH 1: 5"), (std::vector<SalienceScore>{{1, 5}}));
  EXPECT_EQ(parseSalienceScoresFor(1, "BRANCH 1: 5"), std::nullopt);
  EXPECT_TRUE(acceptsSalienceScores("BRANCH 1: 5"));

  const struct {
    std::string score;
    std::optional<std::int64_t> read;
  } cases[] = {
      {"15", 10},
      {"10", 10},
      {"1", 1},
      {"0", 1},
      {"-4", 1},
      {"07", 7},
      {"(7)", 7},
      {"0x0A", 10},
      {"7  ", 7},
      {"7\r", 7},
      {"99999999999999999999", 10},
      {"-99999999999999999999", 1},
      {"7/10", std::nullopt},
      {"7.5", std::nullopt},
      {"7e1", std::nullopt},
      {"+7", std::nullopt},
      {"seven", std::nullopt},
      {"7 out of 10", std::nullopt},
      {"7.", std::nullopt},
      {"7 8", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto line = parseSalienceLine("BRANCH 4: " + c.score);
    EXPECT_EQ(line.has_value(), c.read.has_value()) << c.score;
    if (line && c.read) {
      EXPECT_EQ(*line, SalienceScore(4, *c.read)) << c.score;
    }
  }
  EXPECT_EQ(parseSalienceLine("BRANCH 4 : 7"), std::nullopt);

  EXPECT_FALSE(acceptsSalienceScores("BRANCH 1: 3\nBRANCH 1: 4"));
  EXPECT_EQ(parseSalienceScoresFor(2, "BRANCH 1: 3\nBRANCH 1: 4"), std::nullopt);
  EXPECT_EQ(parseSalienceScores("BRANCH 1: 3\nBRANCH 1: 4")->size(), 2u);
  EXPECT_FALSE(acceptsSalienceScores("BRANCH 1: 3\nBRANCH 3: 4"));
  EXPECT_FALSE(acceptsSalienceScores("BRANCH 0: 3"));
  EXPECT_FALSE(acceptsSalienceScores(""));
}

TEST(RegistryReplies, Seeds) {
  const struct {
    std::string reply;
    bool report;
  } reports[] = {
      {"PHASE-INJECT: INNER-REPORTS: PHASE-COALESCE: FINAL:", true},
      {"FINAL:\nPHASE-COALESCE:\nINNER-REPORTS:\nPHASE-INJECT:", true},
      {"PHASE-INJECT: INNER-REPORTS: PHASE-COALESCE: XFINAL: 4", true},
      {"PHASE-INJECT: INNER-REPORTS: PHASE-COALESCE:", false},
      {"PHASE-INJECT: INNER-REPORTS: PHASE-COALESCE: final:", false},
      {"PHASE-INJECT: INNER-REPORTS: PHASE-COALESCE FINAL:", false},
  };
  for (const auto& c : reports) EXPECT_EQ(acceptsSeedReport(c.reply), c.report) << c.reply;

  const std::string accented = std::string(119, 'a') + "\xC3\xA9";  // 120 characters, 121 bytes
  const struct {
    std::string reply;
    bool answer;
  } answers[] = {
      {"\n  \n 42\nmore\nlines", true},
      {"", false},
      {" \n\t\n", false},
      {accented, true},
      {accented + "\nnext", true},
      {accented + "b", false},
      {accented + "\r\n", false},
      {std::string(119, 'a') + "\r\n", true},
      {"TRANSACTION: done", false},
      {"RELOCATION: done", false},
      {"transaction: done", true},
      {"answer\nACTION: x LOCATION: y", true},
      {"1. Paris", true},
  };
  for (const auto& c : answers) EXPECT_EQ(acceptsSeedAnswer(c.reply), c.answer) << c.reply;
}

TEST(RegistryReplies, BranchInputsForArity) {
  const struct {
    std::int64_t arity;
    std::string reply;
    std::optional<Inputs> inputs;
  } cases[] = {
      {2, "BRANCH 2: b\nBRANCH 1: a", Inputs{"a", "b"}},
      {2, "intro\nBRANCH 1: a\nprose\nBRANCH 2: b\n", Inputs{"a", "b"}},
      {2, "BRANCH 1: a\nBRANCH 2: b\nBRANCH 3: c", std::nullopt},
      {2, "BRANCH 1: same\nBRANCH 2: same", std::nullopt},
      {2, "BRANCH 1: a\nBRANCH 1: b", std::nullopt},
      {2, "BRANCH 1: a\nBRANCH 3: b", std::nullopt},
      {2, "BRANCH 1: a \nBRANCH 2: a", Inputs{"a ", "a"}},
      {2, "BRANCH 1: a\r\nBRANCH 2: a\n", Inputs{"a\r", "a"}},
      {1, "BRANCH 1: a", Inputs{"a"}},
      {0, "BRANCH 1: a", std::nullopt},
      {-1, "BRANCH 1: a", std::nullopt},
      {0, "", std::nullopt},
      {1, "", std::nullopt},
      {2, "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(branchInputsForArity(c.arity, c.reply), c.inputs) << c.arity << " " << c.reply;
}

TEST(RegistryReplies, QualityLine) {
  const struct {
    std::string line;
    std::optional<QualityScore> score;
  } cases[] = {
      {"DIMENSION clarity: 7 clear names", QualityScore{"clarity", 7, "clear names"}},
      {" \tDIMENSION clarity: 7 clear names", QualityScore{"clarity", 7, "clear names"}},
      {"DIMENSION  clarity : 7  clear names \r", QualityScore{"clarity", 7, "clear names"}},
      {"DIMENSION x: 7/10 word", QualityScore{"x", 7, "/10 word"}},
      {"DIMENSION x: 0 low", QualityScore{"x", 1, "low"}},
      {"DIMENSION x: -3 low", QualityScore{"x", 1, "low"}},
      {"DIMENSION x: 12 high", QualityScore{"x", 10, "high"}},
      {"DIMENSION x: (8) fine", QualityScore{"x", 8, "fine"}},
      {"DIMENSION x:9", QualityScore{"x", 9, ""}},
      {"DIMENSION x: 99999999999999999999 huge", QualityScore{"x", 10, "huge"}},
      {"DIMENSION x: 7: note", QualityScore{"x", 7, ": note"}},
      {"DIMENSION x: 7.5 half", std::nullopt},
      {"DIMENSION x: 7e1", std::nullopt},
      {"DIMENSION a:b: 5", std::nullopt},
      {"DIMENSION : 5 nameless", std::nullopt},
      {"DIMENSION   : 5 blank name", std::nullopt},
      {"dimension x: 5", std::nullopt},
      {"DIMENSION\tx: 5", std::nullopt},
      {"DIMENSION x 5", std::nullopt},
      {"DIMENSION x: good", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseQualityLine(c.line), c.score) << c.line;

  EXPECT_EQ(parseQualityLines("nothing here\n"), std::nullopt);
  EXPECT_EQ(parseQualityLines("DIMENSION a: 3 x\nprose\nDIMENSION b: 4 y"),
            (std::vector<QualityScore>{{"a", 3, "x"}, {"b", 4, "y"}}));
  EXPECT_TRUE(acceptsQualityScores("DIMENSION a: 3 x"));
  EXPECT_FALSE(acceptsQualityScores("DIMENSION a: 3 x\nunlike PyThon code"));
  EXPECT_FALSE(acceptsQualityScores("no dimension lines"));
}

TEST(RegistryReplies, ChargeDetectors) {
  EXPECT_TRUE(isSalienceCharge(salienceTurnCharge("t")));
  EXPECT_TRUE(isInjectCharge(injectTurnCharge(2, "s")));
  EXPECT_FALSE(isSalienceCharge(injectTurnCharge(2, "s")));
  EXPECT_FALSE(isInjectCharge(salienceTurnCharge("t")));
  EXPECT_FALSE(isSalienceCharge("Salient percolation"));
  EXPECT_FALSE(isSalienceCharge(""));
  EXPECT_FALSE(isInjectCharge(""));
}

}  // namespace
}  // namespace ring
