/*
 * Checks how scores are read from free text and listed again. A line is parsed on its own into a
 * name and a score or into nothing, and the listing applies that to every line, skipping the ones
 * that do not fit.
 */
#include "frobbits/drills/assess.hpp"

#include <gtest/gtest.h>

namespace frobbits::drills {
namespace {

TEST(DimensionLines, Reading) {
  // Scores are held between 1 and 10, so 12 becomes 10, and 0 or -3 becomes 1. Blanks around the
  // name and punctuation after the number are accepted, but "7.5" and "1e1" are refused as a whole
  // and not cut to 7 or 1. The keyword must be in capitals and followed by a space.
  const struct {
    std::string line;
    std::optional<DimensionScore> score;
  } cases[] = {
      {"DIMENSION correctness: 8", DimensionScore{"correctness", 8}},
      {"DIMENSION correctness: 12", DimensionScore{"correctness", 10}},
      {"DIMENSION correctness: 0", DimensionScore{"correctness", 1}},
      {"DIMENSION correctness: -3", DimensionScore{"correctness", 1}},
      {"DIMENSION correctness: - 4", DimensionScore{"correctness", 1}},
      {"  DIMENSION  insight :   7/10", DimensionScore{"insight", 7}},
      {"DIMENSION a: 7.", DimensionScore{"a", 7}},
      {"DIMENSION a: 7: more", DimensionScore{"a", 7}},
      {"DIMENSION a: (9)", DimensionScore{"a", 9}},
      {"DIMENSION a: 0x0A", DimensionScore{"a", 10}},
      {"DIMENSION a: 3\r", DimensionScore{"a", 3}},
      {"DIMENSION Insight: 5 good", DimensionScore{"Insight", 5}},
      // Beyond 64 bits the score saturates before the clamp, so a huge score stays the top one.
      {"DIMENSION a: 99999999999999999999999", DimensionScore{"a", 10}},
      {"DIMENSION a: -99999999999999999999999", DimensionScore{"a", 1}},
      {"DIMENSION a: 7.5", std::nullopt},
      {"DIMENSION a: 1e1", std::nullopt},
      {"DIMENSION a: +7", std::nullopt},
      {"DIMENSION a: seven", std::nullopt},
      {"DIMENSION a 7", std::nullopt},
      {"DIMENSION : 7", std::nullopt},
      {"DIMENSION   : 7", std::nullopt},
      {"dimension a: 7", std::nullopt},
      {"DIMENSION\ta: 7", std::nullopt},
      {"- DIMENSION x: 3", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDimensionLine(c.line), c.score) << c.line;
}

TEST(DimensionLines, Listing) {
  EXPECT_EQ(renderDimensionAverages("no scores here"), "dimension-scores: (unparsed)");
  // Nothing is averaged or merged: "b" appears twice, in input order, with 11 reduced to 10. The
  // carriage return and the noise line leave no trace.
  EXPECT_EQ(renderDimensionAverages("DIMENSION b: 3\r\nnoise\nDIMENSION b: 11\nDIMENSION Other: 2\n"),
            "dimension-scores:\n  b: 3\n  b: 10\n  Other: 2\n");
  EXPECT_EQ(dimensionScores("DIMENSION x: 1\nDIMENSION y: 2").size(), 2u);
}

}  // namespace
}  // namespace frobbits::drills
