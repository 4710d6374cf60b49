/*
 * Checks how command words become a memory query and what the two routes answer when no objective
 * is given. The words before the first flag form the objective, and the rest is read as flags with
 * one value each. Unusable values fall back to defaults; only a missing objective makes the
 * reading fail.
 */
#include "frobbits/memory/routes.hpp"

#include <gtest/gtest.h>

namespace frobbits::memory {
namespace {

using ring::SourceClass;
using Words = std::vector<std::string>;

TEST(MemoryRoutes, QueryReading) {
  const std::vector<SourceClass> defaults = {SourceClass::SourceRepository, SourceClass::SourceRepairSummary,
                                             SourceClass::SourceClosedLoopAttempt};
  // Takes the value without checking, so it is meant for word lists that hold an objective.
  const auto q = [](const Words& words) { return parseRouteQuery(words).value(); };

  auto a = q({"a", "b", "c", "--symbol", "s", "stray", "--module", "m"});
  EXPECT_EQ(a.queryObjective, "a b c");
  EXPECT_EQ(a.querySymbols, Words{"s"});
  EXPECT_EQ(a.queryModules, Words{"m"});
  EXPECT_EQ(a.querySourceClasses, defaults);
  EXPECT_EQ(a.queryMaxCandidates, 8);
  EXPECT_EQ(a.queryLocalQuestion, "");

  // A flag takes the next word as its value even if that looks like a flag, so "x" is left over as
  // a stray word.
  auto b = q({"o", "--symbol", "--module", "x"});
  EXPECT_EQ(b.querySymbols, Words{"--module"});
  EXPECT_TRUE(b.queryModules.empty());
  EXPECT_EQ(q({"o", "--max"}).queryMaxCandidates, 8);

  // Numbers may be hexadecimal or bracketed, and those below 1 are raised to 1. Unreadable or
  // oversized values give the default 8. "0o10" would be 8 in octal too, so that row cannot tell
  // the two apart.
  const std::pair<std::string, std::int64_t> maxes[] = {
      {"3", 3}, {"0", 1}, {"-4", 1}, {"abc", 8}, {"2.5", 8}, {"+5", 8}, {"0x10", 16}, {" ( 7 ) ", 7}, {"0o10", 8},
      {"7 x", 8}, {"99999999999999999999", 8}};
  for (const auto& [value, max] : maxes) EXPECT_EQ(q({"o", "--max", value}).queryMaxCandidates, max) << value;
  // The first of several limits wins.
  EXPECT_EQ(q({"o", "--max", "2", "--max", "9"}).queryMaxCandidates, 2);

  EXPECT_EQ(q({"o", "--source", "SourceRepairSummary", "--source", "Nope", "--source", "SourceRepairSummary"})
                .querySourceClasses,
            std::vector<SourceClass>{SourceClass::SourceRepairSummary});
  // Class names are case-sensitive, and when no known one remains the defaults apply.
  EXPECT_EQ(q({"o", "--source", "sourcerepairsummary"}).querySourceClasses, defaults);
  EXPECT_EQ(q({"o", "--source", "(SourceAcceleratePlan)"}).querySourceClasses,
            std::vector<SourceClass>{SourceClass::SourceAcceleratePlan});
  EXPECT_EQ(q({"o", "--local", "a", "b", "c", "d"}).queryLocalQuestion, "a");
  EXPECT_EQ(q({"o", "--unresolved", "u1", "--unresolved", "u2"}).queryUnresolved, (Words{"u1", "u2"}));
  // An unknown flag also uses up a value, here "--symbol", so "name" is stray.
  EXPECT_TRUE(q({"o", "--colour", "--symbol", "name"}).querySymbols.empty());
  // "--" is a flag like others and does not end them.
  EXPECT_TRUE(q({"o", "--", "--symbol", "x"}).querySymbols.empty());
  EXPECT_EQ(q({"o", "-x", "--symbol", "s"}).queryObjective, "o -x");

  // An empty word counts as no objective.
  for (const Words& none : {Words{}, Words{"--symbol", "s"}, Words{""}})
    EXPECT_FALSE(parseRouteQuery(none).has_value());
  EXPECT_TRUE(isFlag("--"));
  EXPECT_FALSE(isFlag("-x"));
  EXPECT_EQ(parseFlags({"x", "--a", "1", "y", "--b"}), (std::vector<std::pair<std::string, std::string>>{{"--a", "1"}}));
  EXPECT_EQ(flagValues("--a", {"--a", "1", "--b", "2", "--a", "3"}), (Words{"1", "3"}));
}

TEST(MemoryRoutes, UsageReplies) {
  EXPECT_EQ(memoryQueryRoute({}), "memory-query expects: <objective> [--symbol NAME]... [--module NAME]... [--max N]");
  EXPECT_EQ(memoryQueryRoute({"--max", "3"}),
            "memory-query expects: <objective> [--symbol NAME]... [--module NAME]... [--max N]");
  EXPECT_EQ(memoryPackRoute({}), "memory-pack expects: <objective> [--symbol NAME]... [--max N]");
}

}  // namespace
}  // namespace frobbits::memory
