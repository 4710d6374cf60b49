/*
 * Checks the rules that derive a job's kind from its id and a rank from its word, then the fixed
 * tables of jobs and seed agents. Several table checks go by position, so inserting or reordering
 * entries breaks them even when the data itself is right.
 */
#include "frobbits/catalog.hpp"

#include <gtest/gtest.h>

namespace frobbits {
namespace {

TEST(Catalog, JobKinds) {
  // The start of the id decides, and case counts. An id that fits no known form falls back to
  // production, which covers the empty id and "Drill-x"; "seed-x" is production too, while
  // "job-seed-l2-eval-001" is pacing-seed.
  const std::pair<std::string, std::string> cases[] = {
      {"drill-compile-stage-004", "pacing-compiler"},
      {"bounty-x", "pacing-coding"},
      {"assessment-agent-fit-001", "pacing-assessment"},
      {"job-seed-l2-eval-001", "pacing-seed"},
      {"seed-x", "production"},
      {"gan-compile-001", "production"},
      {"", "production"},
      {"Drill-x", "production"},
  };
  for (const auto& [id, kind] : cases) EXPECT_EQ(jobKind(id), kind) << id;
}

TEST(Catalog, RankWords) {
  EXPECT_EQ(parseRank("frobbit"), Rank::Frobbit);
  EXPECT_EQ(parseRank("vadire"), Rank::Vadire);
  EXPECT_EQ(parseRank("corvane-agent"), Rank::Vadire);
  EXPECT_EQ(parseRank("pre-frobbit"), Rank::PreFrobbit);
  for (const char* refused : {"Vadire", " frobbit", "", "frobbit "}) EXPECT_FALSE(parseRank(refused)) << refused;
  // The round trip starts from the rank and not from the word, because two words, vadire and
  // corvane-agent, parse to the same rank.
  for (Rank r : {Rank::PreFrobbit, Rank::Frobbit, Rank::Vadire}) EXPECT_EQ(parseRank(renderRank(r)), r);
  EXPECT_EQ(renderRank(Rank::Frobbit), "frobbit");
}

TEST(Catalog, Tables) {
  ASSERT_EQ(jobs().size(), 18u);
  std::vector<std::string> ids;
  for (const auto& j : jobs()) {
    ids.push_back(j.jobId);
    EXPECT_EQ(j.jobStatus, "open");
  }
  EXPECT_EQ(ids.front(), "gan-plan-001");
  EXPECT_EQ(ids[9], "job-seed-l2-eval-001");
  EXPECT_EQ(ids.back(), "bounty-json-lines-001");
  const WorldJob& yaml = jobs()[15];
  EXPECT_EQ(yaml.jobSkills, (std::vector<std::string>{"implementation", "haskell", "accelerate", "budgeting"}));
  EXPECT_EQ(yaml.jobReward, 120);
  EXPECT_EQ(yaml.jobComputeBudget, 25);

  std::vector<std::int64_t> wallets;
  for (const auto& a : seedAgents()) wallets.push_back(a.operatorWallet);
  EXPECT_EQ(wallets, (std::vector<std::int64_t>{42, 85, 160, 145, 132, 240}));
  for (const auto& a : seedAgents()) EXPECT_NE(a.operatorRank, Rank::PreFrobbit);

  EXPECT_EQ(catalogJobSkills("gan-compile-002"),
            (std::vector<std::string>{"compiler-assistant", "compile-triage", "haskell"}));
  // An unknown job gives an empty skill list, not an error.
  EXPECT_TRUE(catalogJobSkills("nope").empty());
}

}  // namespace
}  // namespace frobbits
