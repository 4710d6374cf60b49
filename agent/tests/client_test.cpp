/*
 * Checks the two text forms of a turn, the line-based block and the one-line record form, along
 * with equality. The block is compared byte for byte, so blanks and final newlines count.
 */
#include "frobbits/client.hpp"

#include <gtest/gtest.h>

namespace frobbits {
namespace {

TEST(FrobbitsTurnBlock, Renders) {
  // Values go into the block exactly as they stand, with blanks, tabs, quotes and backslashes
  // untouched. One newline is added after the report whatever it ends with, so an empty report
  // leaves an empty line and one ending in a newline ends in two.
  const struct {
    FrobbitsTurn turn;
    std::string block;
  } cases[] = {
      {{"auto", "", 0, FrobbitsTurnVerdict::TurnBlockedCapability, ""},
       "FROBBITS_TURN_V1\njob-id: auto\noperator: \nmatch-score: 0\nverdict: TurnBlockedCapability\nreport:\n\n"},
      {{"", "", -7, FrobbitsTurnVerdict::TurnFailed, "x"},
       "FROBBITS_TURN_V1\njob-id: \noperator: \nmatch-score: -7\nverdict: TurnFailed\nreport:\nx\n"},
      {{"j 1", " op ", 42, FrobbitsTurnVerdict::TurnRealized, "workboard-turn: ok\n  indented\n\tlast\n"},
       "FROBBITS_TURN_V1\njob-id: j 1\noperator:  op \nmatch-score: 42\nverdict: TurnRealized\nreport:\n"
       "workboard-turn: ok\n  indented\n\tlast\n\n"},
      {{"j", "o", 1, FrobbitsTurnVerdict::TurnAssigned, "a\"b\\c"},
       "FROBBITS_TURN_V1\njob-id: j\noperator: o\nmatch-score: 1\nverdict: TurnAssigned\nreport:\na\"b\\c\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(renderFrobbitsTurn(c.turn), c.block);
}

TEST(FrobbitsTurnBlock, TextFormAndEquality) {
  const FrobbitsTurn turn{"j", "o", -1, FrobbitsTurnVerdict::TurnAssigned, "r"};
  // Unlike the block, this form names each field and puts strings in quotes.
  EXPECT_EQ(corvane::textform::show(turn),
            R"(FrobbitsTurn {turnJobId = "j", turnOperator = "o", turnMatchScore = -1, turnVerdict = TurnAssigned, )"
            R"(turnReport = "r"})");
  // Only the verdict differs in the copy, so the inequality below has to come from that field.
  auto other = turn;
  other.turnVerdict = FrobbitsTurnVerdict::TurnRealized;
  EXPECT_TRUE(turn == turn);
  EXPECT_TRUE(turn != other);
}

}  // namespace
}  // namespace frobbits
