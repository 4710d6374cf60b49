// The scrapheap lane's choices on fixed ledgers, and the paths that hand work to the scrapheap
// turns.
#include <gtest/gtest.h>

#include "frobbits/institution/scrapheap.hpp"
#include "scratch_world.hpp"

namespace frobbits::institution {
namespace {

// Makes an activity row from the four fields the lane's choices are tested on; the others keep
// their defaults.
ScrapActivity act(std::string id, std::string op, std::string challenge, std::string status) {
  ScrapActivity a;
  a.activityId = std::move(id);
  a.activityOperator = std::move(op);
  a.activityChallenge = std::move(challenge);
  a.activityStatus = std::move(status);
  return a;
}
// Status, result and evidence are open to the caller because the salvage choice depends on them.
// The remaining columns are fixed filler.
WorkboardRow wrow(std::string id, std::string status, std::string result, std::string evidence) {
  return WorkboardRow{std::move(id), std::move(status), "u", "op", std::move(result), std::move(evidence), "", "n"};
}
// An operator of rank Vadire with a given reliability, the value that settles a tie between
// equally busy operators.
FrobbitOperator vadire(std::string name, std::int64_t reliability) {
  FrobbitOperator v;
  v.operatorName = std::move(name);
  v.operatorRank = Rank::Vadire;
  v.operatorReliability = reliability;
  return v;
}

// Records the turn each path hands its work to.
struct FakeTurns {
  std::vector<std::string> calls;
  ScrapheapServices services() {
    // Starts from the real services and replaces the three turns that take work, so any other
    // service stays real. The callbacks capture this, so the object has to outlive the result.
    auto s = realScrapheapServices();
    s.scrapheapAssessRoute = [this](const std::string& id) { calls.push_back("assess " + id); return "assessed " + id; };
    s.scrapheapAssembleRoute = [this](const std::string& op, const std::string& c, const std::string& f) {
      calls.push_back("assemble " + op + " " + c + " " + f);
      return std::string("assembled");
    };
    s.scrapheapForageRoute = [this](const std::string& op) { calls.push_back("forage " + op); return std::string("foraged"); };
    return s;
  }
};

// The activity list is a log in which one id can appear many times, and its last row tells its
// status. An assembly is pending while that last row says assembled.
TEST(ScrapheapLane, PendingAssemblies) {
  EXPECT_FALSE(nextPending({act("a", "x", "c", "assembled"), act("a", "x", "c", "assessed")}));
  // Assembled, assessed and assembled again: the last row reopens the activity, so an earlier
  // assessment does not settle it for good.
  const auto again = nextPending({act("a", "x", "c", "assembled"), act("a", "x", "c", "assessed"),
                                  act("a", "x", "c", "assembled")});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->activityId, "a");
  // With two pending, the one logged first is taken; "b" before "a" shows that ids are not sorted.
  const auto first = nextPending({act("b", "x", "c", "assembled"), act("a", "x", "c", "assembled")});
  EXPECT_EQ(first->activityId, "b");
  EXPECT_EQ(latestStatus("a", {act("a", "x", "c", "one"), act("a", "x", "c", "two")}), "two");
  // An id without rows gives an empty status, not an error.
  EXPECT_EQ(latestStatus("z", {act("a", "x", "c", "one")}), "");
}

// A row is offered when its status is exactly blocked or returned and it carries a result or
// evidence. A salvaged activity for the same row by any operator rules it out. The challenge is
// compared whole, so one for workboard:j2 does not count against j.
TEST(ScrapheapLane, SalvageMaterialTable) {
  struct Case {
    WorkboardRow row;
    std::vector<ScrapActivity> activities;
    bool offered;
  } cases[] = {
      {wrow("j", "blocked", "", ""), {}, false},
      {wrow("j", "returned", "", "ev"), {}, true},
      {wrow("j", "blocked", "res", ""), {}, true},
      {wrow("j", "Returned", "res", "ev"), {}, false},
      {wrow("j", "completed", "res", "ev"), {}, false},
      {wrow("j", "returned", "res", "ev"), {act("s", "someone-else", "workboard:j", "salvaged")}, false},
      {wrow("j", "returned", "res", "ev"), {act("s", "x", "workboard:j2", "failed")}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(nextFailed({c.row}, c.activities).has_value(), c.offered) << c.row.rowStatus;
}

TEST(ScrapheapLane, ParticipantIsTheLeastBusyThenTheMostReliable) {
  // Operator A has two rows, B and C none, so A loses despite a reliability of 90.
  const std::vector<ScrapActivity> rows = {act("1", "A", "c", "s"), act("1", "A", "c", "t")};
  EXPECT_EQ(selectParticipant(rows, {vadire("A", 90), vadire("B", 60), vadire("C", 75)}).operatorName, "C");
  // B and C are equal in both work and reliability, so the one listed first wins.
  EXPECT_EQ(selectParticipant(rows, {vadire("A", 90), vadire("B", 75), vadire("C", 75)}).operatorName, "B");
}

TEST(ScrapheapLane, ResearchWalksTheChallengesThenForages) {
  FakeTurns turns;
  const auto p = vadire("quartz", 70);
  // Quartz has tried the first challenge, and a failed try counts as a try. The row of solder does
  // not count for quartz, so the second challenge is next, with its own pair of fragments.
  EXPECT_EQ(continueResearch({act("1", "quartz", "scrapheap-fluid-timestep-001", "failed"),
                              act("2", "solder", "scrapheap-trader-net-profit-001", "assembled")},
                             p, turns.services()),
            "assembled");
  // Once quartz has a row for each of the three challenges, whatever the status, nothing is left
  // to assemble and the turn goes to foraging.
  EXPECT_EQ(continueResearch({act("1", "quartz", "scrapheap-fluid-timestep-001", "x"),
                              act("2", "quartz", "scrapheap-trader-net-profit-001", "x"),
                              act("3", "quartz", "scrapheap-novel-abstraction-001", "x")},
                             p, turns.services()),
            "foraged");
  EXPECT_EQ(turns.calls, (std::vector<std::string>{
                             "assemble quartz scrapheap-trader-net-profit-001 fragment-risk-001,fragment-ring-buffer-001",
                             "forage quartz"}));
  // An unknown challenge falls back to a default pair instead of an empty list.
  EXPECT_EQ(challengeFragments("scrapheap-unknown"), "fragment-higher-order-handle-seed-001,fragment-ring-buffer-001");
  EXPECT_EQ(challengeFragments("scrapheap-fluid-timestep-001"), "fragment-rk4-001,fragment-fluid-cfl-001");
}

TEST(ScrapheapLane, TheVadireGateComesFirstAndAssessingNeedsNoParticipant) {
  FakeTurns turns;
  const std::vector<ScrapActivity> pending = {act("asm-1", "quartz", "c", "assembled")};
  const std::vector<WorkboardRow> returned = {wrow("gan-compile-001", "returned", "res", "ev")};
  // With no operators the step ends at once, although both an assembly and a salvageable row are
  // waiting.
  EXPECT_EQ(advanceScrapheap(returned, pending, {}, turns.services()),
            "scrapheap-auto: idle; no graduated Vadire is available");
  EXPECT_TRUE(turns.calls.empty());
  // The returned row could be salvaged too, so this answer shows that a pending assembly goes
  // first.
  EXPECT_EQ(advanceScrapheap(returned, pending, {vadire("quartz", 70)}, turns.services()), "assessed asm-1");
}

TEST(ScrapheapLane, UnreadableStoresNameTheWorkboardFirst) {
  // This world has no frobbit.config, so the step gives the missing root as its error.
  testing::ScratchWorld bare;
  EXPECT_EQ(scrapheapAutoStep(),
            "scrapheap-auto: unavailable\nerror: frobbit.config not found near executable or working directory");
}

TEST(ScrapheapLane, ReplyCheck) {
  // A failed submission keeps its own message unchanged.
  EXPECT_EQ(checkScrapReply(corvane::fail("pallex down")).error(), "pallex down");
  // The submission itself succeeded, but an answer this short is turned down for its content.
  const auto offline = checkScrapReply(frobbit::PallexSubmitResult{"a stub answer", {"provider-calls: 1"}});
  ASSERT_FALSE(offline);
  EXPECT_NE(offline.error().find("shallow"), std::string::npos) << offline.error();
}

}  // namespace
}  // namespace frobbits::institution
