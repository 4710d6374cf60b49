/*
 * Checks how workflow plans and stage transitions are appended to two tab-separated ledgers and
 * read back as records. The tests compare raw file text as well as parsed rows, so they pin the
 * format along with the round trip. A clock fixed at kStamp makes the stamps, and the transition
 * ids hashed from them, repeatable. The last test runs in a world without a config.
 */
#include "frobbits/workflow/store/history.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "frobbits/workflow/store/codec.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::workflow::store {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::ScratchWorld;

const std::string kStamp = "2026-12-27T10:00:00Z";

class HistoryLedgers : public frobbits::testing::EvaluationRootTest {
 protected:
  frobbits::testing::FixedClock clock{kStamp};
};

TEST_F(HistoryLedgers, MissingLedgersReadEmpty) {
  EXPECT_TRUE(readWorkflowPlans().value().empty());
  // The read above is what leaves this header-only file behind: a missing ledger is created, not
  // reported as an error.
  EXPECT_EQ(file("workflow-plans.tsv"), planHeader + "\n");
  EXPECT_TRUE(readWorkflowTransitions().value().empty());
  EXPECT_EQ(file("workflow-transitions.tsv"), transitionHeader + "\n");
  // The transition header has ten fields and would parse; it is never a row.
  ASSERT_TRUE(parseTransition(transitionHeader));
  EXPECT_TRUE(mapMaybeTransition({std::string_view(transitionHeader), std::string_view(planHeader)}).empty());
}

TEST_F(HistoryLedgers, PlansAppendAndSkipDamagedRows) {
  const WorkflowPlan first{"workflow-id-5-42", 1, 0, "accepted", "ref", "h", "", kStamp};
  const WorkflowPlan second{"w", 2, -1, "accepted", "ref\ttab", "h", "fail", kStamp};
  ASSERT_TRUE(recordWorkflowPlan(first));
  ASSERT_TRUE(recordWorkflowPlan(second));
  // The tab inside the second context reference is written as a space; kept as it was, it would
  // split the row into nine fields instead of eight.
  EXPECT_EQ(file("workflow-plans.tsv"), planHeader + "\nworkflow-id-5-42\t1\t0\taccepted\tref\th\t\t" + kStamp +
                                            "\nw\t2\t-1\taccepted\tref tab\th\tfail\t" + kStamp + "\n");
  WorkflowPlan stored = second;
  stored.planContextRef = "ref tab";
  EXPECT_EQ(readWorkflowPlans().value(), (std::vector<WorkflowPlan>{first, stored}));

  const std::string good = renderPlan(first);
  // A row needs exactly eight fields and two whole numbers. Parentheses and hex are read as
  // numbers, "one" and "0.0" are not. An added tab makes nine fields and cutting at the last tab
  // leaves seven, so both are dropped, while empty texts are fine.
  const struct {
    std::string line;
    bool kept;
  } lines[] = {
      {good, true},
      {"w\tone\t0\taccepted\t\t\t\t" + kStamp, false},
      {"w\t1\t0.0\taccepted\t\t\t\t" + kStamp, false},
      {"w\t( 1 )\t0x0\taccepted\t\t\t\t" + kStamp, true},
      {good + "\t", false},
      {good.substr(0, good.rfind('\t')), false},
      {"\t1\t0\t\t\t\t\t", true},
  };
  for (const auto& c : lines) EXPECT_EQ(mapMaybePlan({std::string_view(c.line)}).size(), c.kept ? 1u : 0u) << c.line;
  // A damaged row does not stop the rows after it.
  world.write(".frobbits-evaluation/workflow-plans.tsv", planHeader + "\nbad\trow\n" + good + "\t\n" + good + "\n");
  EXPECT_EQ(readWorkflowPlans().value(), std::vector<WorkflowPlan>{first});
}

TEST_F(HistoryLedgers, TransitionIdsAndStamps) {
  const auto a = newTransition("w", "s", "pending", "available", "ann", "why", "", "");
  EXPECT_EQ(a.transitionStamp, kStamp);
  // The hashed text is workflow, stage, from, to, operator, reason and stamp, joined without
  // separators.
  EXPECT_EQ(a.transitionId, "transition-" + contentDigest("wspendingavailableannwhy" + kStamp));
  // For this input the digest itself begins with a hyphen, hence the two in a row.
  EXPECT_TRUE(a.transitionId.starts_with("transition--")) << a.transitionId;
  EXPECT_EQ(a, (WorkflowTransition{a.transitionId, "w", "s", "pending", "available", "ann", "why", "", "", kStamp}));
  // Evidence and revision are not hashed; every hashed text is.
  EXPECT_EQ(newTransition("w", "s", "pending", "available", "ann", "why", "e", "r").transitionId, a.transitionId);
  EXPECT_NE(newTransition("w", "s", "pending", "available", "ann", "Why", "", "").transitionId, a.transitionId);
  EXPECT_NE(newTransition("ws", "", "pending", "available", "ann", "why", "", "").transitionId, std::string{});

  // The id hashes the reason as passed; the row stores it sanitised.
  const auto tabbed = newTransition("w", "s", "running", "failed", "", "a\tb", "ev", "rev");
  EXPECT_EQ(tabbed.transitionId, "transition-" + contentDigest("wsrunningfaileda\tb" + kStamp));
  ASSERT_TRUE(recordWorkflowTransition(a));
  // Recording the same transition twice keeps two rows: the ledger appends and does not merge
  // equal ids.
  ASSERT_TRUE(recordWorkflowTransition(a));
  ASSERT_TRUE(recordWorkflowTransition(tabbed));
  WorkflowTransition stored = tabbed;
  stored.transitionReason = "a b";
  EXPECT_EQ(readWorkflowTransitions().value(), (std::vector<WorkflowTransition>{a, a, stored}));
}

TEST(HistoryLedgersNoConfig, ReportsAndCreatesNothing) {
  ScratchWorld world;
  const std::string notFound = "frobbit.config not found near executable or working directory";
  EXPECT_EQ(readWorkflowPlans().error(), notFound);
  // Even a default-constructed record gets the config error, so the root is looked up before
  // anything is written.
  EXPECT_EQ(recordWorkflowPlan(WorkflowPlan{}).error(), notFound);
  EXPECT_EQ(readWorkflowTransitions().error(), notFound);
  EXPECT_EQ(recordWorkflowTransition(WorkflowTransition{}).error(), notFound);
  EXPECT_TRUE(fs::is_empty(world.root()));
}

}  // namespace
}  // namespace frobbits::workflow::store
