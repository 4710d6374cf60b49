#include <gtest/gtest.h>

#include "ring/registry.hpp"

namespace ring {
namespace {

TEST(RegistryText, TrimAndOperationName) {
  EXPECT_EQ(trimRegistrySection(" \t\r\n word \r\n\t"), "word");
  EXPECT_EQ(trimRegistrySection("\xC2\xA0w\xC2\xA0"), "w");
  EXPECT_EQ(trimRegistrySection(""), "");
  EXPECT_EQ(trimRegistrySection(" \n "), "");
  EXPECT_EQ(trimRegistrySection("  a  b \n  c d  "), "a  b \n  c d");
  EXPECT_EQ(jobOperationName(jobFromKind("j", "echo-charged", "")), "echo-charged");
}

TEST(RegistryText, RankBySalience) {
  using Reports = std::vector<std::string>;
  const Reports abc = {"A", "B", "C"};
  const struct {
    const char* name;
    std::vector<SalienceScore> scores;
    Reports reports, ranked;
  } cases[] = {
      {"C takes 5", {{1, 9}, {2, 3}}, abc, {"B", "C", "A"}},
      {"no pairs", {}, abc, abc},
      {"first pair for a position wins", {{2, 1}, {2, 8}}, abc, {"B", "A", "C"}},
      {"positions outside the list", {{0, 1}, {4, 1}, {-1, 1}}, abc, abc},
      {"equal scores stay in order", {{1, 7}, {2, 7}, {3, 7}}, abc, abc},
      {"negative and above ten", {{1, 11}, {2, -4}, {3, 10}}, abc, {"B", "C", "A"}},
      {"ties with the default", {{3, 5}, {1, 6}}, abc, {"B", "C", "A"}},
      {"no reports", {{1, 1}}, {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(rankBySalience(c.scores, c.reports), c.ranked) << c.name;
  EXPECT_EQ(rankBySalience<int>({{2, 1}}, {10, 20, 30}), (std::vector<int>{20, 10, 30}));
}

TEST(RegistryText, InlineCuts) {
  const struct {
    const char* name;
    std::string text, salience, inject;
  } cases[] = {
      {"format, marker, task", "Score them.\nThe task:\ndo it", "The task:\ndo it\n", "Score them.\nThe task:\ndo it"},
      {"empty", "", "", ""},
      {"blanks before the marker", "x\n  The task:\ny", "x\n  The task:\ny", "x\n  The task:\ny"},
      {"marker inside a line", "see The task: here", "see The task: here", "see The task: here"},
      {"carriage returns stay", "a\r\nThe task:\r\nb\r\n", "The task:\r\nb\r\n", "a\r\nThe task:\r\nb\r\n"},
      {"second marker line stays", "The task:\n1\nThe task:\n2", "The task:\n1\nThe task:\n2\n",
       "The task:\n1\nThe task:\n2"},
      {"inject lead", "fmt\nDesign exactly 2 distinct lower-level tasks for this specification.\nspec",
       "fmt\nDesign exactly 2 distinct lower-level tasks for this specification.\nspec",
       "Design exactly 2 distinct lower-level tasks for this specification.\nspec\n"},
      {"marker joined to a word", "x\nDesign exactlyX\n", "x\nDesign exactlyX\n", "Design exactlyX\n"},
      {"another word", "x\nDesign staged y", "x\nDesign staged y", "x\nDesign staged y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(salienceJobInline(c.text), c.salience);
    EXPECT_EQ(injectJobInline(c.text), c.inject);
  }
  EXPECT_EQ(salienceJobInline(salienceTurnCharge("t")), "The task:\nt\n");
  EXPECT_EQ(injectJobInline(injectTurnCharge(4, "spec")),
            "Design exactly 4 distinct lower-level tasks for this specification.\nspec\n");
}

}  // namespace
}  // namespace ring
