/*
 * Checks the ledgers for the current state of workflows and stages, which are tab-separated text
 * files under a header line. A store replaces the rows of one id, keeps the other readable rows
 * and moves unreadable lines to a file beside the ledger, while a read passes over what it cannot
 * parse. Most tests go through the store functions; some write the file or call the row parser
 * directly to present rows from elsewhere. The last test stores from several processes at once, to
 * show that no update overwrites another.
 */
#include "frobbits/workflow/store/current.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "corvane/core/files.hpp"
#include "frobbits/workflow/store/codec.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "forked_together.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::workflow::store {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::ScratchWorld;

// Equal arguments give equal workflows, so tests can compare whole values; the update stamp tells
// two versions of one id apart.
AccelerateWorkflow workflow(std::string id, std::string updated = "2026-01-01T00:00:00Z") {
  return AccelerateWorkflow{id, "bounty", "b", "ledger-and-sons", "ledger", 1, WorkflowState::WorkflowPending,
                            "unstarted", "unstarted", "2026-01-01T00:00:00Z", std::move(updated)};
}

// Fields not set here keep their defaults, among them the state and the empty operator.
WorkflowStage stage(std::string workflowId, std::string id) {
  WorkflowStage s;
  s.stageWorkflowId = std::move(workflowId);
  s.stagePlanVersion = 1;
  s.stageId = std::move(id);
  s.stageOrder = 1;
  s.stageClass = "implementation";
  s.stageCapabilities = {"haskell", "closed-loop"};
  s.stageMaxAttempts = 2;
  return s;
}

// The row with field `index` (from 0) replaced.
std::string replacedField(const std::string& row, std::size_t index, const std::string& value) {
  auto f = splitTabs(row);
  // Throws when the row has no such field, so a wrong index in a table fails the test instead of
  // passing unnoticed.
  f.at(index) = value;
  return joinOn('\t', f);
}

class CurrentLedgers : public frobbits::testing::EvaluationRootTest {};

TEST_F(CurrentLedgers, MissingLedgerAndLookups) {
  EXPECT_TRUE(readWorkflows().value().empty());
  // Reading a missing ledger gives an empty list and leaves a file with just the header.
  EXPECT_EQ(file("workflows.tsv"), workflowHeader + "\n");
  EXPECT_TRUE(readWorkflowStages().value().empty());
  EXPECT_EQ(file("workflow-stages.tsv"), stageHeader + "\n");
  EXPECT_EQ(workflowById("x").error(), "workflow not found: x");
  ASSERT_TRUE(storeWorkflow(workflow("w")));
  // Ids must match exactly; neither case nor blanks at the ends are evened out.
  for (const char* other : {"W", " w", "w "}) EXPECT_EQ(workflowById(other).error(), "workflow not found: " + std::string(other));
  EXPECT_EQ(workflowById("w").value(), workflow("w"));
}

TEST_F(CurrentLedgers, StoredWorkflowComesFirstOnce) {
  ASSERT_TRUE(storeWorkflow(workflow("A")));
  EXPECT_EQ(file("workflows.tsv"), workflowHeader + "\n" + renderWorkflow(workflow("A")) + "\n");
  ASSERT_TRUE(storeWorkflow(workflow("B")));
  ASSERT_TRUE(storeWorkflow(workflow("A", "2026-02-01T00:00:00Z")));
  // After the second store of A it has moved from behind B to the front, and its older row is
  // gone.
  EXPECT_EQ(readWorkflows().value(),
            (std::vector<AccelerateWorkflow>{workflow("A", "2026-02-01T00:00:00Z"), workflow("B")}));

  // Two rows of one id written by another tool: the first serves, the next store leaves one.
  world.write(".frobbits-evaluation/workflows.tsv", "old header\n" + renderWorkflow(workflow("C", "first")) + "\n" +
                                                         renderWorkflow(workflow("D")) + "\n" +
                                                         renderWorkflow(workflow("C", "second")) + "\n");
  EXPECT_EQ(workflowById("C").value().workflowUpdatedAt, "first");
  ASSERT_TRUE(storeWorkflow(workflow("C", "third")));
  // Both old rows of C give way to the new one, D stays, and the unknown header is replaced by the
  // current one.
  EXPECT_EQ(file("workflows.tsv"), workflowHeader + "\n" + renderWorkflow(workflow("C", "third")) + "\n" +
                                       renderWorkflow(workflow("D")) + "\n");
}

TEST_F(CurrentLedgers, StagesOfOneWorkflowAreReplacedAndGoLast) {
  ASSERT_TRUE(storeWorkflowStages("w1", {stage("w1", "a"), stage("w1", "b")}));
  ASSERT_TRUE(storeWorkflowStages("w2", {stage("w2", "c")}));
  // Rows a and b go, then d and e are appended. The row for w3 is accepted as given, although w1
  // is the workflow being stored.
  ASSERT_TRUE(storeWorkflowStages("w1", {stage("w1", "d"), stage("w3", "e")}));
  auto ids = [] {
    std::vector<std::string> out;
    for (const auto& s : readWorkflowStages().value()) out.push_back(s.stageWorkflowId + "/" + s.stageId);
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<std::string>{"w2/c", "w1/d", "w3/e"}));
  // The argument id alone decides: w3's stage stays when w1 is stored again, then w1 is emptied.
  ASSERT_TRUE(storeWorkflowStages("w1", {}));
  EXPECT_EQ(ids(), (std::vector<std::string>{"w2/c", "w3/e"}));
  EXPECT_EQ(stagesForWorkflow("w2").value(), std::vector<WorkflowStage>{stage("w2", "c")});
  // Having no stages is an empty list, not an error, unlike the lookup of an unknown workflow.
  EXPECT_TRUE(stagesForWorkflow("W2").value().empty());
}

TEST_F(CurrentLedgers, RowsRoundTripAsTheLedgerAllows) {
  WorkflowStage s = stage("w", "s");
  // Tab, newline and carriage return would break the row apart, so each is written as one space
  // and the text reads back as a b c d.
  s.stageObjective = "a\tb\nc\rd";
  // Lists are joined with commas, so an entry that holds a comma comes back as two.
  s.stageDependencies = {"x,y"};
  // A list of one empty entry is written like an empty list and comes back as one.
  s.stageAttemptedOperators = {""};
  s.stageSpend = -42;
  // The lowest 64-bit value must survive the way through text, sign included.
  s.stageProviderCalls = std::numeric_limits<std::int64_t>::min();
  s.stageState = StageState::StageLanded;
  ASSERT_TRUE(storeWorkflowStages("w", {s}));
  const WorkflowStage back = readWorkflowStages().value().at(0);
  EXPECT_EQ(back.stageObjective, "a b c d");
  EXPECT_EQ(back.stageDependencies, (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(back.stageAttemptedOperators.empty());
  EXPECT_EQ(back.stageAssignedOperator, "");
  EXPECT_EQ(back.stageSpend, -42);
  EXPECT_EQ(back.stageProviderCalls, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(back.stageState, StageState::StageLanded);
  AccelerateWorkflow negative = workflow("w");
  negative.workflowPlanVersion = -3;
  EXPECT_EQ(parseWorkflow(renderWorkflow(negative)), negative);
}

TEST_F(CurrentLedgers, ReaderSkipsWhatDoesNotParse) {
  const std::string good = renderWorkflow(workflow("good"));
  auto withField = [&](int index, const std::string& value) { return replacedField(good, index, value); };
  // State names are read without regard to case, but not with a blank around them, and a stage
  // state such as available is no workflow state. A number may have blanks before it, not after
  // it. The field count must be exact: one tab more or one field less drops the row.
  const struct {
    std::string line;
    bool kept;
  } workflowLines[] = {
      {withField(6, "RUNNING"), true},
      {withField(6, "Completed"), true},
      {withField(6, " running"), false},
      {withField(6, "available"), false},
      {withField(5, " 2"), true},
      {withField(5, "2 "), false},
      {withField(5, "two"), false},
      {good + "\t", false},
      {good.substr(0, good.rfind('\t')), false},
      {"", false},
      {workflowHeader, false},
  };
  // The parser takes views, so the text is held in a named string that outlives them.
  const std::string running = withField(6, "RUNNING");
  for (const auto& c : workflowLines) EXPECT_EQ(mapMaybeWorkflow({std::string_view(c.line)}).size(), c.kept ? 1u : 0u) << c.line;
  EXPECT_EQ(mapMaybeWorkflow({std::string_view(running)}).at(0).workflowState, WorkflowState::WorkflowRunning);

  const std::string row = renderStage(stage("w", "s"));
  auto stageWith = [&](int index, const std::string& value) { return replacedField(row, index, value); };
  // Numbers may be written in hexadecimal or as a negative in parentheses, but a plus sign, a
  // fraction or an empty field drops the row. In turn, completed is a workflow state and not a
  // stage state. A list of nothing but commas is accepted.
  const struct {
    std::string line;
    bool kept;
  } stageLines[] = {
      {row, true},
      {stageWith(13, "VERIFIED"), true},
      {stageWith(13, "completed"), false},
      {stageWith(13, "pending "), false},
      {row + "\t", false},
      {row.substr(0, row.rfind('\t')), false},
      {stageWith(1, "x"), false},
      {stageWith(3, "1.5"), false},
      {stageWith(14, ""), false},
      {stageWith(15, "0x2"), true},
      {stageWith(16, "+1"), false},
      {stageWith(17, "(-1)"), true},
      {stageWith(7, ",,"), true},
      {stageHeader, false},
  };
  for (const auto& c : stageLines) EXPECT_EQ(mapMaybeStage({std::string_view(c.line)}).size(), c.kept ? 1u : 0u) << c.line;
}

TEST_F(CurrentLedgers, StoreKeepsUnreadableLinesAside) {
  const std::string a = renderWorkflow(workflow("a"));
  // Between the old header and the end stand one good row, a line without tabs, an empty line and
  // a row with two fields too many.
  world.write(".frobbits-evaluation/workflows.tsv", "workflow-id\tsome old header\n" + a + "\nbroken line\n\n" +
                                                         a.substr(0, a.size() - 3) + "\tx\tx\n");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(storeWorkflow(workflow("b")));
  const std::string warned = ::testing::internal::GetCapturedStderr();
  const std::string ledger = "./.frobbits-evaluation/workflows.tsv";
  // Two lines are counted: the old header and the empty line are dropped without being reported.
  EXPECT_EQ(warned, "warning: " + ledger + ": 2 unreadable line(s) moved to " + ledger + ".dropped\n");
  EXPECT_EQ(file("workflows.tsv"), workflowHeader + "\n" + renderWorkflow(workflow("b")) + "\n" + a + "\n");
  // The lines are kept as they were and in their old order, so they can be put right by hand.
  EXPECT_EQ(file("workflows.tsv.dropped"), "broken line\n" + a.substr(0, a.size() - 3) + "\tx\tx\n");
  // Nothing more to keep aside the next time.
  ::testing::internal::CaptureStderr();
  // The store before has rewritten the ledger with readable rows only, so there is nothing left to
  // warn about.
  ASSERT_TRUE(storeWorkflow(workflow("c")));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(file("workflows.tsv").starts_with(workflowHeader + "\n"));
}

// Without a configuration there is no root, so reads and stores give the same error and the
// working directory stays empty.
TEST(CurrentLedgersNoConfig, ReportsAndCreatesNothing) {
  ScratchWorld world;
  const std::string notFound = "frobbit.config not found near executable or working directory";
  EXPECT_EQ(readWorkflows().error(), notFound);
  EXPECT_EQ(workflowById("w").error(), notFound);
  EXPECT_EQ(storeWorkflow(workflow("w")).error(), notFound);
  EXPECT_EQ(readWorkflowStages().error(), notFound);
  EXPECT_EQ(stagesForWorkflow("w").error(), notFound);
  EXPECT_EQ(storeWorkflowStages("w", {}).error(), notFound);
  EXPECT_TRUE(fs::is_empty(world.root()));
}

// Eight commands at once, each storing its own workflow and stages and recording transitions.
TEST_F(CurrentLedgers, ConcurrentStoresLoseNothing) {
  constexpr int kWriters = 8;
  // A child process cannot report gtest failures to its parent, so it returns success as a bool,
  // which arrives here as exit status 0. Each step runs only if the one before succeeded.
  const auto statuses = frobbits::testing::runForkedTogether(kWriters, [](int i) {
    const std::string id = "w" + std::to_string(i);
    bool ok = storeWorkflow(workflow(id)).ok();
    ok = ok && storeWorkflowStages(id, {stage(id, "a"), stage(id, "b")}).ok();
    for (int j = 0; j < 3 && ok; ++j)
      ok = recordWorkflowTransition(newTransition(id, "a", "pending", "available", "", std::to_string(j), "", "")).ok();
    return ok;
  });
  EXPECT_EQ(statuses, std::vector<int>(kWriters, 0));
  // Each store reads the ledger and writes it back, so two at once without a lock could drop each
  // other's rows. Eight writers must leave 8 workflows, 16 stages and 24 transitions.
  EXPECT_EQ(readWorkflows().value().size(), std::size_t{kWriters});
  EXPECT_EQ(readWorkflowStages().value().size(), std::size_t{2 * kWriters});
  EXPECT_EQ(readWorkflowTransitions().value().size(), std::size_t{3 * kWriters});
  // The totals alone could hide a mix-up, so each workflow is checked to have its own two stages.
  for (int i = 0; i < kWriters; ++i) EXPECT_EQ(stagesForWorkflow("w" + std::to_string(i)).value().size(), 2u);
}

}  // namespace
}  // namespace frobbits::workflow::store
