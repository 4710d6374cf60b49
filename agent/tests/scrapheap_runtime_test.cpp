/*
 * Checks the services the scrapheap commands lean on: splitting id lists, choosing a judge,
 * letting only Vadire agents in, charging a turn and reading evidence. The agent tests first write
 * a set of operator profiles, because the functions under test look agents up in that store by
 * name. A charge then lowers the stored wallet and leaves a line in the spend log. Refusals come
 * back as error texts, which are compared word for word.
 */
#include "frobbits/scrapheap/runtime.hpp"

#include <gtest/gtest.h>

#include "frobbit/pallex_client.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::scrapheap {
namespace {

using Texts = std::vector<std::string>;

// One empty item at the very end is dropped, while leading and inner ones stay: "a,b,," has two
// empty items after b and keeps one. Items are not trimmed, and an empty text has no items at all.
TEST(ScrapRuntime, SplitCommas) {
  const std::pair<std::string, Texts> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a,", {"a"}},
      {"a,b", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a, b", {"a", " b"}},
      {"a,b,,", {"a", "b", ""}},
  };
  for (const auto& [text, items] : cases) EXPECT_EQ(splitCommas(text), items) << text;
}

// Builds a profile from the fields that matter to judging and charging; the others get fixed
// fillers.
FrobbitOperator agent(std::string name, Rank rank, std::int64_t wallet, Texts skills, std::int64_t reliability) {
  return {std::move(name), rank, wallet, std::move(skills), {}, reliability, 0, 0, "c"};
}

class ScrapRuntimeStore : public frobbits::testing::EvaluationRootTest {
 protected:
  void store(const std::vector<FrobbitOperator>& agents) {
    // A failed ASSERT leaves this helper alone and the calling test runs on, so later failures may
    // stem from a store that was not written.
    ASSERT_TRUE(workboard::writeOperatorProfiles(agents).ok());
  }
};

TEST_F(ScrapRuntimeStore, TheJudgeIsTheFittestOtherVadire) {
  struct Case {
    std::vector<FrobbitOperator> agents;
    std::string author;
    std::string judge;  // "" when none is available
  };
  const Case cases[] = {
      // The skill outweighs any reliability; a capitalised skill is no skill.
      {{agent("a", Rank::Vadire, 1, {"Implementation-Assessment"}, 100),
        agent("b", Rank::Vadire, 1, {"x", "implementation-assessment"}, 0)},
       "z", "b"},
      // Ties keep store order; the author and non-Vadire agents never judge.
      {{agent("me", Rank::Vadire, 1, {}, 99), agent("c", Rank::Vadire, 1, {}, 50),
        agent("d", Rank::Vadire, 1, {}, 50), agent("f", Rank::Frobbit, 1, {"implementation-assessment"}, 99)},
       "me", "c"},
      // The author in other letters is another agent.
      {{agent("me", Rank::Vadire, 1, {}, 1)}, "Me", "me"},
      {{agent("me", Rank::Vadire, 1, {}, 1), agent("f", Rank::Frobbit, 1, {}, 1)}, "me", ""},
  };
  for (const auto& c : cases) {
    // Storing must replace the earlier list: if "b" from the first case survived, its skill would
    // beat "c" in the second.
    store(c.agents);
    // In the last case leaving out the author leaves a Frobbit, who may not judge, so the result
    // is an error.
    const auto judge = loadScrapJudge(c.author);
    if (c.judge.empty()) {
      EXPECT_EQ(judge.error(), "no independent Vadire judge is available");
    } else {
      ASSERT_TRUE(judge) << judge.error();
      EXPECT_EQ(judge.value().operatorName, c.judge);
    }
  }
}

TEST_F(ScrapRuntimeStore, GateAndCharge) {
  // "wrench" has money but not the rank, and "broke" has the rank but no money, so each refusal
  // below has a single cause.
  store({agent("wrench", Rank::Frobbit, 5, {}, 1), agent("quartz", Rank::Vadire, 3, {}, 1),
         agent("broke", Rank::Vadire, 0, {}, 1)});
  EXPECT_EQ(loadScrapVadire("wrench").error(), "wrench has not graduated to Vadire status");
  EXPECT_EQ(loadScrapVadire("nobody").error(), "agent not found: nobody");
  EXPECT_TRUE(loadScrapVadire("quartz").ok());

  const auto spent = spendScrapTurn("quartz", "forage");
  ASSERT_TRUE(spent) << spent.error();
  // The value is the wallet after the charge: 3 - 1 = 2.
  EXPECT_EQ(spent.value(), 2);
  EXPECT_EQ(spendScrapTurn("broke", "assemble:x").error(), "insufficient wallet for scrapheap:assemble:x: need 1 have 0");
  // The columns are operator, purpose with its "scrapheap:" prefix, amount and remaining wallet.
  // The refused charge of "broke" left no line.
  EXPECT_EQ(file("spend.log"), "quartz\tscrapheap:forage\t1\t2\n");
}

TEST_F(ScrapRuntimeStore, EvidenceReferencesNameOnlyFilesInTheFolder) {
  world.write(".frobbits-evaluation/evidence/a-transcript.txt", "text");
  world.write(".frobbits-evaluation/secret.txt", "no");
  world.mkdir(".frobbits-evaluation/evidence/dir");
  EXPECT_EQ(readScrapEvidence("a-transcript.txt").value(), "text");
  const auto evidence = (std::filesystem::path(frobbit::frobbitsEvaluationRootPath().value()) / "evidence").string();
  // Two of these exist on disk, so being found is not enough: "../secret.txt" lies outside the
  // evidence folder and "dir" is no file. The explicit length 18 keeps the zero byte and the x
  // behind the 16 characters of the real name; cut at the zero byte, the reference would name an
  // existing file.
  for (const std::string& ref : Texts{"absent.txt", "../secret.txt", "dir", std::string("a-transcript.txt\0x", 18)})
    EXPECT_EQ(readScrapEvidence(ref).error(), "missing evidence file: " + evidence + "/" + ref) << ref;
}

}  // namespace
}  // namespace frobbits::scrapheap
