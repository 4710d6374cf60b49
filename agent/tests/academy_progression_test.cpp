/*
 * Checks the rules that carry an agent through the trial suites: which suites exist, who may
 * attempt one, how axis scores combine and are held against the marks, and what a promotion
 * changes in storage. Curriculum, eligibility and score checks work on values alone, while the
 * promotion tests write operator profiles and then compare the profile and exhibit files after
 * each call. Those promotion steps build on one another, so their order matters.
 */
#include "frobbits/academy/progression.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluation_root_test_base.hpp"
#include "frobbits/workboard/profiles2.hpp"

namespace frobbits::academy {
namespace {

// Suites are addressed by their place in the curriculum: 0 is foundation, 1 advanced and 2
// qualification. Reordering the list would change what these tests examine.
const TrialSuite& suite(std::size_t i) { return trialSuites().at(i); }

// The parameters take completed jobs before reliability, but the aggregate stores reliability
// first, so the two are swapped here. The defaults of 0 jobs and reliability 50 fall short of what
// the qualification suite asks for.
FrobbitOperator agent(std::string name, Rank rank, std::int64_t completed = 0, std::int64_t reliability = 50) {
  return {std::move(name), rank, 9, {}, {}, reliability, completed, 0, ""};
}
ProgressionAttempt attempt(std::string who, std::string suiteId, std::string status = "passed") {
  return {std::move(who), std::move(suiteId), std::move(status)};
}

TEST(TrialCurriculum, TextAndLookups) {
  EXPECT_EQ(trialCurriculumText(),
            "academy curriculum:\n  academy-trial <agent> <suite-id>\n  progression-status <agent>\n"
            "  every run persists axis scores, evidence, transcript hash, and the active agent policy.\n"
            "  vadire qualification also requires completed work history and an Zuriduraza taskflow.\n"
            "  frobbit-foundation-suite [PreFrobbit] simple compiler correction and report coalescence "
            "drills=drill-hs-101,drill-hs-102 intelligence=2 "
            "thresholds=proposal:75/landed:100/intelligence:60/taskflow:0/overall:70\n"
            "  frobbit-advanced-suite [Frobbit] typed repairs, lifecycle reasoning, and blocker ordering "
            "drills=drill-hs-201,drill-hs-202 intelligence=1,3 "
            "thresholds=proposal:78/landed:75/intelligence:68/taskflow:0/overall:74\n"
            "  vadire-qualification-suite [Frobbit] multi-step coding orchestration through an Zuriduraza taskflow "
            "drills=drill-hs-301,drill-hs-302 intelligence=3,5,6 "
            "thresholds=proposal:82/landed:80/intelligence:75/taskflow:75/overall:80\n");
  // Lookup is exact: a changed letter case, a space at either end or an empty id finds no suite.
  for (const std::string id : {"Frobbit-foundation-suite", " frobbit-foundation-suite", "frobbit-foundation-suite ", ""})
    EXPECT_FALSE(lookupTrialSuite(id)) << id;
  EXPECT_EQ(lookupTrialSuite("vadire-qualification-suite")->trialTaskflowSteps.size(), 4u);
  const auto bounty = trialQualificationBounty(suite(0));
  EXPECT_EQ(bounty.bountyId, "academy-frobbit-foundation-suite");
  EXPECT_EQ(bounty.bountyTitle, "simple compiler correction and report coalescence");
  EXPECT_EQ(bounty.bountyMaxMirelantTurns, 16);
  EXPECT_EQ(bounty.bountyWinnerReward + bounty.bountyRunnerUpReward, 0);
  const auto other = trialQualificationBounty(suite(2));
  // The prompt is shared between suites, whereas the id and title above come from the suite
  // itself.
  EXPECT_EQ(other.bountyPrompt, bounty.bountyPrompt);
  EXPECT_EQ(other.bountySkills, (std::vector<std::string>{"haskell", "implementation", "accelerate", "verification"}));
}

TEST(TrialRules, Eligibility) {
  struct Case {
    const char* what;
    FrobbitOperator who;
    std::size_t suiteIndex;
    std::vector<ProgressionAttempt> rows;
    std::string refusal;  // empty: eligible
  };
  // The refusals have an order: rank first, then the pass in the preceding suite, then three
  // completed jobs, then reliability 60. A Frobbit with no jobs and no advanced pass is therefore
  // told about the pass. The limits are inclusive, so 3 jobs with reliability 60 is admitted and
  // 59 is not. Vadire rank does not replace a missing pass.
  const std::vector<Case> cases = {
      {"PreFrobbit on advanced with a foundation pass", agent("a", Rank::PreFrobbit), 1,
       {attempt("a", "frobbit-foundation-suite")}, "status PreFrobbit does not admit this suite"},
      {"Frobbit on advanced without a pass", agent("a", Rank::Frobbit), 1, {}, "frobbit-foundation-suite has not passed"},
      {"a failed row", agent("a", Rank::Frobbit), 1, {attempt("a", "frobbit-foundation-suite", "failed")},
       "frobbit-foundation-suite has not passed"},
      {"another agent's pass", agent("a", Rank::Frobbit), 1, {attempt("b", "frobbit-foundation-suite")},
       "frobbit-foundation-suite has not passed"},
      {"case variant suite", agent("a", Rank::Frobbit), 1, {attempt("a", "Frobbit-foundation-suite")},
       "frobbit-foundation-suite has not passed"},
      {"Vadire needs the history too", agent("a", Rank::Vadire), 1, {}, "frobbit-foundation-suite has not passed"},
      {"Frobbit on advanced with a pass", agent("a", Rank::Frobbit), 1, {attempt("a", "frobbit-foundation-suite")}, ""},
      {"qualification without advanced", agent("a", Rank::Frobbit, 0), 2, {}, "frobbit-advanced-suite has not passed"},
      {"two jobs", agent("a", Rank::Frobbit, 2, 90), 2, {attempt("a", "frobbit-advanced-suite")},
       "three completed real workboard jobs are required"},
      {"reliability 59", agent("a", Rank::Frobbit, 3, 59), 2, {attempt("a", "frobbit-advanced-suite")},
       "reliability 60 is required"},
      {"3 and 60", agent("a", Rank::Frobbit, 3, 60), 2, {attempt("a", "frobbit-advanced-suite")}, ""},
      {"PreFrobbit on qualification", agent("a", Rank::PreFrobbit, 9, 99), 2, {attempt("a", "frobbit-advanced-suite")},
       "status PreFrobbit does not admit this suite"},
      {"foundation for anyone", agent("a", Rank::PreFrobbit), 0, {}, ""},
  };
  for (const auto& c : cases) {
    const auto decided = trialEligibility(c.who, suite(c.suiteIndex), c.rows);
    EXPECT_EQ(decided ? std::string() : decided.error(), c.refusal) << c.what;
  }
}

TEST(TrialRules, Scores) {
  // A suite whose taskflow mark is 0 leaves that axis out of the average: (80 + 90 + 71) / 3 is
  // 80.33, giving 80, and the 99 has no effect.
  EXPECT_EQ(trialOverall(suite(0), 80, 90, 71, 99), 80);
  // With a taskflow mark all four axes count: 313 / 4 is 78.25, giving 78.
  EXPECT_EQ(trialOverall(suite(2), 82, 80, 75, 76), 78);
  // The division rounds down, not toward zero as integer division in C++ does, so -1 / 3 gives -1
  // instead of 0.
  EXPECT_EQ(trialOverall(suite(0), -1, 0, 0, 0), -1);
  EXPECT_EQ(trialOverall(suite(2), -1, 0, 0, 0), -1);
  EXPECT_TRUE(trialThresholdsMet(suite(0), 75, 100, 60, 0, 70));
  EXPECT_FALSE(trialThresholdsMet(suite(0), 75, 99, 60, 0, 70));
  // A taskflow mark of 0 is still compared, so a negative score fails it even though the average
  // ignores that axis.
  EXPECT_FALSE(trialThresholdsMet(suite(0), 75, 100, 60, -1, 70));
  const std::vector<TrialAxisResult> results = {{"compiler", 40}, {"compiler", 90}, {"intelligence", 7}};
  // The first result with the name wins, which gives 40 and not 90. A name that is absent or
  // differs in case counts as 0.
  EXPECT_EQ(axisScore("compiler", results), 40);
  EXPECT_EQ(axisScore("Compiler", results), 0);
  EXPECT_EQ(axisScore("taskflow", results), 0);
  EXPECT_TRUE(progressionStored(corvane::success()));
  EXPECT_FALSE(progressionStored(corvane::fail("x")));
}

class TrialPromotion : public frobbits::testing::EvaluationRootTest {
 protected:
  // ASSERT_TRUE returns only from this helper, so a failed write marks the test as failed but its
  // body carries on.
  void profiles(const std::vector<FrobbitOperator>& all) { ASSERT_TRUE(workboard::writeOperatorProfiles(all)); }
  std::string exhibits() const { return file("museum-exhibits.tsv"); }
  static std::size_t count(const std::string& text, const std::string& word) {
    std::size_t n = 0;
    // Searching again from one past each hit counts every occurrence, so a duplicated exhibit id
    // shows up as 2.
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  }
};

TEST_F(TrialPromotion, UpTheLadder) {
  // ann is stored twice on purpose: a promotion has to change every row with that name and leave
  // bob's row between them alone.
  profiles({agent("ann", Rank::PreFrobbit), agent("bob", Rank::Frobbit, 3, 70), agent("ann", Rank::PreFrobbit)});
  const std::string before = file("agents.tsv");
  // Pairs that promote nobody leave the store alone.
  EXPECT_EQ(applyTrialPromotion(agent("bob", Rank::Frobbit), suite(0)), "promotion: none");
  EXPECT_EQ(applyTrialPromotion(agent("ann", Rank::PreFrobbit), suite(1)), "promotion: none");
  EXPECT_EQ(applyTrialPromotion(agent("v", Rank::Vadire), suite(2)), "promotion: none");
  EXPECT_EQ(file("agents.tsv"), before);

  EXPECT_EQ(applyTrialPromotion(agent("ann", Rank::PreFrobbit), suite(0)), "promotion: PreFrobbit -> Frobbit");
  auto stored = workboard::readOperatorProfiles().value();
  EXPECT_EQ(stored[0].operatorRank, Rank::Frobbit);
  EXPECT_EQ(stored[2].operatorRank, Rank::Frobbit);
  EXPECT_EQ(stored[1], agent("bob", Rank::Frobbit, 3, 70));
  EXPECT_EQ(count(exhibits(), "graduation-ann-frobbit"), 1u);
  // Again: the exhibit is not added twice.
  EXPECT_EQ(promoteTrialAgent(agent("ann", Rank::PreFrobbit), Rank::Frobbit, "frobbit"),
            "promotion: PreFrobbit -> Frobbit");
  EXPECT_EQ(count(exhibits(), "graduation-ann-frobbit"), 1u);

  // The bob passed in has no completed jobs, yet he is promoted: this step looks at rank and suite
  // and leaves eligibility to the earlier check.
  EXPECT_EQ(applyTrialPromotion(agent("bob", Rank::Frobbit), suite(2)), "promotion: Frobbit -> Vadire");
  EXPECT_EQ(workboard::readOperatorProfiles().value()[1].operatorRank, Rank::Vadire);
  EXPECT_EQ(count(exhibits(), "graduation-bob-vadire"), 1u);

  // An agent no longer stored is not promoted and gets no exhibit.
  const std::string now = file("agents.tsv");
  EXPECT_EQ(applyTrialPromotion(agent("gone", Rank::PreFrobbit), suite(0)), "promotion: failed: agent not found: gone");
  EXPECT_EQ(file("agents.tsv"), now);
  // The shortened id matches an exhibit for either rank, so none of them may have been added.
  EXPECT_EQ(count(exhibits(), "graduation-gone"), 0u);
}

TEST(TrialPromotionWithoutRoot, FailedRead) {
  frobbits::testing::ScratchWorld world;
  // A failed profile read is returned as promotion text, so the caller gets a line to print, not
  // an error value.
  EXPECT_EQ(applyTrialPromotion(agent("ann", Rank::PreFrobbit), suite(0)),
            "promotion: failed: frobbit.config not found near executable or working directory");
}

}  // namespace
}  // namespace frobbits::academy
