/*
 * Pins how workflows are created, stored, looked up and summarised, and how the firm registry
 * answers lookups by name. Creation checks the manager, derives an id from a digest, then stores a
 * workflow row, a plan row and a chain of stages in which each later stage depends on the one
 * before it. The creation tests read those rows back, so they cover the stored data as well as the
 * returned value. The clock is fixed because the stamp goes into both the digest and the compared
 * rows. The lookup test bypasses creation and writes the workflow rows itself.
 */
#include "frobbits/workflow/plan.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "corvane/core/clock.hpp"
#include "corvane/core/digest.hpp"
#include "corvane/core/files.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::workflow {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::ScratchWorld;
using Texts = std::vector<std::string>;

const std::string kStamp = "2026-12-27T10:00:00Z";
// The fixed opening is joined to the acceptance text given at creation, here "clean build".
const std::string kVerification = "Veyrin vaziroz succeeds after governed landing; clean build";

Firm ledgerAndSons() { return *lookupFirm("ledger-and-sons"); }

class WorkflowPlanStore : public frobbits::testing::EvaluationRootTest {
 protected:
  frobbits::testing::FixedClock clock{kStamp};
};

TEST_F(WorkflowPlanStore, CreationWorkedExample) {
  const auto created =
      createAcceptedWorkflow("development", "job-7", ledgerAndSons(), "ledger", "ctx-ref", "ctx-hash", {"A", "B"},
                             "clean build");
  ASSERT_TRUE(created) << created.error();
  // The digest input is kind, source, firm, manager, context hash and stamp, joined without
  // separators. The context reference and the objectives are left out, so two requests that differ
  // only in those get the same digest within one second.
  const std::string w =
      "workflow-job-7-" + corvane::contentDigest("developmentjob-7ledger-and-sonsledgerctx-hash" + kStamp);
  EXPECT_EQ(created.value(), (AccelerateWorkflow{w, "development", "job-7", "ledger-and-sons", "ledger", 1,
                                                 WorkflowState::WorkflowPending, "unstarted", "unstarted", kStamp,
                                                 kStamp}));
  EXPECT_EQ(store::readWorkflows().value(), std::vector<AccelerateWorkflow>{created.value()});

  const auto stages = store::readWorkflowStages().value();
  ASSERT_EQ(stages.size(), 2u);
  WorkflowStage first;
  first.stageWorkflowId = w;
  first.stagePlanVersion = 1;
  first.stageId = w + "-v1-stage-1";
  first.stageOrder = 1;
  first.stageClass = "implementation";
  first.stageObjective = "A";
  first.stageRepositoryScope = "src/";
  first.stageCapabilities = {"haskell", "closed-loop"};
  first.stageExpectedOutput = "A";
  first.stageVerification = kVerification;
  first.stageState = StageState::StagePending;
  first.stageMaxAttempts = 2;
  first.stageUpdatedAt = kStamp;
  // Copying the first stage leaves just the differences to state: id, order, objective, the
  // dependency on stage 1, and the extra "verification" capability that goes to the last stage.
  WorkflowStage second = first;
  second.stageId = w + "-v1-stage-2";
  second.stageOrder = 2;
  second.stageObjective = second.stageExpectedOutput = "B";
  second.stageDependencies = {first.stageId};
  second.stageCapabilities = {"haskell", "closed-loop", "verification"};
  EXPECT_EQ(stages, (std::vector<WorkflowStage>{first, second}));

  // The third field is the version this plan replaces. It is 0 here because a first plan has no
  // predecessor.
  EXPECT_EQ(store::readWorkflowPlans().value(),
            (std::vector<WorkflowPlan>{{w, 1, 0, "accepted", "ctx-ref", "ctx-hash", "", kStamp}}));

  EXPECT_EQ(workflowSummary(created.value(), stages),
            "workflow: " + w +
                "\nsource: development:job-7\nfirm: ledger-and-sons manager=ledger\nplan-version: 1\nstate: pending\n"
                "revision: unstarted\n"
                "stage-ledger: projection (land/assign); bounty progress clock is accelerator-cursor when present\n"
                "  " + w + "-v1-stage-1 state=pending operator=unassigned attempts=0/2 deps= revision=none\n"
                "  " + w + "-v1-stage-2 state=pending operator=unassigned attempts=0/2 deps=" + w +
                "-v1-stage-1 revision=none\n");
}

TEST_F(WorkflowPlanStore, ObjectivesShapeTheStages) {
  // An empty list falls back to one default objective, so the workflow still gets a stage.
  // Repeated objectives stay separate stages.
  const struct {
    Texts objectives;
    Texts objectivesStored;
  } cases[] = {
      {{"only"}, {"only"}},
      {{}, {"complete the bounded implementation and verify it"}},
      {{"same", "same", "same"}, {"same", "same", "same"}},
  };
  for (const auto& c : cases) {
    // List sizes 1, 0 and 3 give sources src-1, src-0 and src-3, which keeps the three workflows
    // apart under the fixed stamp.
    const auto created = createAcceptedWorkflow("k", "src-" + std::to_string(c.objectives.size()), ledgerAndSons(),
                                                "ledger", "r", "h", c.objectives, "x");
    ASSERT_TRUE(created) << created.error();
    const auto stages = store::stagesForWorkflow(created.value().workflowId).value();
    ASSERT_EQ(stages.size(), c.objectivesStored.size());
    for (std::size_t i = 0; i < stages.size(); ++i) {
      EXPECT_EQ(stages[i].stageObjective, c.objectivesStored[i]);
      EXPECT_EQ(stages[i].stageId, created.value().workflowId + "-v1-stage-" + std::to_string(i + 1));
      // A lone stage is first and last at once: it has no dependency and still carries
      // "verification".
      const bool last = i + 1 == stages.size();
      EXPECT_EQ(stages[i].stageCapabilities,
                (last ? Texts{"haskell", "closed-loop", "verification"} : Texts{"haskell", "closed-loop"}));
      EXPECT_EQ(stages[i].stageDependencies, i == 0 ? Texts{} : Texts{stages[i - 1].stageId});
    }
  }
}

// Both refusals come before any write, so even the evaluation root is not created. The manager's
// name is compared exactly: "Ledger" is not "ledger".
TEST_F(WorkflowPlanStore, RefusalsWriteNothing) {
  EXPECT_EQ(createAcceptedWorkflow("k", "s", ledgerAndSons(), "Ledger", "r", "h", {}, "x").error(),
            "manager does not own firm ledger-and-sons: Ledger");
  EXPECT_EQ(createBountyWorkflow(vadireBounties()[0], "bob", "r", "h").error(),
            "operator is not attached to a firm: bob");
  EXPECT_FALSE(fs::exists(root()));
}

TEST_F(WorkflowPlanStore, NegativeDigestAndSameSecondCreations) {
  // "developmentsrcledger-and-sonsledgerh1" and the stamp hash to a negative number.
  const std::string digest = corvane::contentDigest("developmentsrcledger-and-sonsledgerh1" + kStamp);
  // Guards the premise of the test. With a digest that is not negative, the double dash expected
  // below would not arise.
  ASSERT_TRUE(digest.starts_with("-"));
  const auto a = createAcceptedWorkflow("development", "src", ledgerAndSons(), "ledger", "r", "h1", {"A"}, "x");
  ASSERT_TRUE(a);
  // The id keeps the digest's minus sign after its own dash: "workflow-src-" followed by "-123"
  // would read "workflow-src--123".
  EXPECT_EQ(a.value().workflowId, "workflow-src--" + digest.substr(1));
  // Two more creations in the same second: each keeps its own row and stages.
  const auto b = createAcceptedWorkflow("development", "src", ledgerAndSons(), "ledger", "r", "h1", {"B"}, "x");
  const auto c = createAcceptedWorkflow("development", "src", ledgerAndSons(), "ledger", "r", "h1", {"C"}, "x");
  ASSERT_TRUE(b && c);
  // The three requests differ only in their objective, which the digest ignores, so they derive
  // one base id. The first keeps it and later ones take the suffixes -2 and -3; without them their
  // rows and stages would share a key.
  EXPECT_EQ(b.value().workflowId, a.value().workflowId + "-2");
  EXPECT_EQ(c.value().workflowId, a.value().workflowId + "-3");
  EXPECT_EQ(store::readWorkflows().value().size(), 3u);
  for (const auto& [w, objective] : {std::pair{a.value(), "A"}, std::pair{b.value(), "B"}, std::pair{c.value(), "C"}}) {
    const auto stages = store::stagesForWorkflow(w.workflowId).value();
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_EQ(stages[0].stageObjective, objective);
    EXPECT_EQ(stages[0].stageId, w.workflowId + "-v1-stage-1");
  }
  EXPECT_EQ(store::readWorkflowPlans().value().size(), 3u);
}

// wrench is a member of the firm, not its manager. The workflow is still owned by the firm's
// manager, ledger, and its stages follow the bounty's own steps, with the bounty's acceptance text
// in each verification.
TEST_F(WorkflowPlanStore, BountyWorkflowOfAMember) {
  const auto bounty = *lookupVadireBounty("bounty-yaml-parser-001");
  const auto created = createBountyWorkflow(bounty, "wrench", "r", "h");
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(created.value().workflowSourceKind, "bounty");
  EXPECT_EQ(created.value().workflowSourceId, "bounty-yaml-parser-001");
  EXPECT_EQ(created.value().workflowFirmId, "ledger-and-sons");
  EXPECT_EQ(created.value().workflowManager, "ledger");
  const auto stages = store::stagesForWorkflow(created.value().workflowId).value();
  Texts objectives;
  for (const auto& s : stages) {
    objectives.push_back(s.stageObjective);
    EXPECT_EQ(s.stageVerification, "Veyrin vaziroz succeeds after governed landing; " + bounty.bountyAcceptance);
  }
  EXPECT_EQ(objectives, bountyWorkflowSteps(bounty));
  EXPECT_EQ(objectives.size(), 5u);
}

// Stage numbers in ids and orders restart at 1 for this version: version 3 begins with
// w-v3-stage-1. The dependencies passed in go to the first stage, which ties the new chain to
// earlier work, and later stages depend on their predecessor. An empty list yields no stages, so
// the default objective is added by creation and not here.
TEST(WorkflowPlan, MakeStagesOfALaterVersion) {
  const auto stages = makeStages("w", 3, {"w-v2-stage-4"}, {"x", "y"}, "s", "t");
  ASSERT_EQ(stages.size(), 2u);
  EXPECT_EQ(stages[0].stageId, "w-v3-stage-1");
  EXPECT_EQ(stages[0].stageDependencies, Texts{"w-v2-stage-4"});
  EXPECT_EQ(stages[0].stageOrder, 1);
  EXPECT_EQ(stages[1].stageId, "w-v3-stage-2");
  EXPECT_EQ(stages[1].stageDependencies, Texts{"w-v3-stage-1"});
  EXPECT_EQ(stages[1].stagePlanVersion, 3);
  EXPECT_TRUE(makeStages("w", 1, {}, {}, "s", "t").empty());
}

// Manager, version, revisions and update stamp are constants, leaving id, source, firm, state and
// creation time to decide a lookup.
AccelerateWorkflow stored(std::string id, std::string kind, std::string source, std::string firm, WorkflowState state,
                          std::string created) {
  return AccelerateWorkflow{std::move(id), std::move(kind), std::move(source), std::move(firm), "m", 1, state,
                            "unstarted", "unstarted", std::move(created), "u"};
}

// Pending and running rows count as active; completed, failed and blocked rows are passed over.
// Among active rows the latest creation time wins, and a tie goes to the upper row. For b1, "done"
// of 9 January is completed, so "other-firm" of 8 January is found; limited to f1, "new" of 5
// January beats "old" of 1 January. For k, the newer failed row gives way to "pending".
TEST_F(WorkflowPlanStore, ActiveWorkflowLookups) {
  using WS = WorkflowState;
  // Rows in ledger order, top first.
  const std::vector<AccelerateWorkflow> rows = {
      stored("done", "bounty", "b1", "f1", WS::WorkflowCompleted, "2026-01-09T00:00:00Z"),
      stored("old", "bounty", "b1", "f1", WS::WorkflowPending, "2026-01-01T00:00:00Z"),
      stored("new", "bounty", "b1", "f1", WS::WorkflowRunning, "2026-01-05T00:00:00Z"),
      stored("other-firm", "bounty", "b1", "f2", WS::WorkflowPending, "2026-01-08T00:00:00Z"),
      stored("tie-top", "development", "j", "f1", WS::WorkflowPending, "2026-01-02T00:00:00Z"),
      stored("tie-below", "development", "j", "f1", WS::WorkflowPending, "2026-01-02T00:00:00Z"),
      stored("pending", "development", "k", "f1", WS::WorkflowPending, "2026-01-01T00:00:00Z"),
      stored("failed", "development", "k", "f1", WS::WorkflowFailed, "2026-01-03T00:00:00Z"),
      stored("blocked", "development", "z", "f1", WS::WorkflowBlocked, "2026-01-03T00:00:00Z"),
  };
  std::string text = store::workflowHeader + "\n";
  for (const auto& w : rows) text += store::renderWorkflow(w) + "\n";
  // Writing the file directly fixes the row order, on which the tie case depends.
  world.write(".frobbits-evaluation/workflows.tsv", text);

  // Folds error, no match and match into one string, so that one table can hold the results of
  // three different lookups.
  auto id = [](const corvane::Result<std::optional<AccelerateWorkflow>>& r) -> std::string {
    if (!r) return "error: " + r.error();
    return r.value() ? r.value()->workflowId : "none";
  };
  const struct {
    std::string found;
    std::string expected;
  } cases[] = {
      {id(activeWorkflowForSource("bounty", "b1")), "other-firm"},
      {id(activeWorkflowForFirmSource("bounty", "b1", "f1")), "new"},
      {id(activeWorkflowForFirmSource("bounty", "b1", "f3")), "none"},
      {id(latestWorkflowForBounty("b1")), "other-firm"},
      {id(activeWorkflowForSource("Bounty", "b1")), "none"},
      {id(activeWorkflowForSource("bounty", "B1")), "none"},
      {id(activeWorkflowForSource("development", "j")), "tie-top"},
      {id(activeWorkflowForSource("development", "k")), "pending"},
      {id(activeWorkflowForSource("development", "z")), "none"},
      {id(activeWorkflowForSource("development", "nothing")), "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.found, c.expected);

  // The stored state counts, not the stages: a pending workflow whose stages are all verified is live.
  WorkflowStage verified;
  verified.stageWorkflowId = "pending";
  verified.stageState = StageState::StageVerified;
  ASSERT_TRUE(store::storeWorkflowStages("pending", {verified}));
  EXPECT_EQ(id(activeWorkflowForSource("development", "k")), "pending");
}

WorkflowStage summaryStage(std::string id, std::int64_t order, StageState state) {
  WorkflowStage s;
  s.stageId = std::move(id);
  s.stageOrder = order;
  s.stageState = state;
  s.stageMaxAttempts = 2;
  return s;
}

// The printed state is worked out from the stages and not taken from the workflow. The workflow
// here is stored as completed, yet with no stages the summary says pending; with verified and
// superseded stages it says completed.
TEST(WorkflowPlan, SummaryLinesAndOrder) {
  const AccelerateWorkflow w{"W", "bounty", "b", "f", "m", 2, WorkflowState::WorkflowCompleted, "unstarted", "", "", ""};
  const std::string head =
      "workflow: W\nsource: bounty:b\nfirm: f manager=m\nplan-version: 2\nstate: pending\nrevision: \n"
      "stage-ledger: projection (land/assign); bounty progress clock is accelerator-cursor when present\n";
  EXPECT_EQ(workflowSummary(w, {}), head);

  auto withTwoDeps = summaryStage("c", 3, StageState::StageSuperseded);
  withTwoDeps.stageDependencies = {"a", "b"};
  withTwoDeps.stageAssignedOperator = "wrench";
  withTwoDeps.stageResultRevision = "rev-9";
  withTwoDeps.stageAttemptCount = 1;
  // The stage of order 3 is passed first to show that lines are sorted by order. b1 and b2 share
  // order 2 and keep the order in which they were given.
  const std::vector<WorkflowStage> stages = {withTwoDeps, summaryStage("a", 1, StageState::StageVerified),
                                             summaryStage("b1", 2, StageState::StageVerified),
                                             summaryStage("b2", 2, StageState::StageVerified)};
  const std::string summary = workflowSummary(w, stages);
  // The real header says "completed" where head says "pending", which makes it 9 - 7 = 2
  // characters longer. The offset skips that longer header to reach the stage lines.
  EXPECT_EQ(summary.substr(head.size() + std::string("completed").size() - std::string("pending").size()),
            "  a state=verified operator=unassigned attempts=0/2 deps= revision=none\n"
            "  b1 state=verified operator=unassigned attempts=0/2 deps= revision=none\n"
            "  b2 state=verified operator=unassigned attempts=0/2 deps= revision=none\n"
            "  c state=superseded operator=wrench attempts=1/2 deps=a,b revision=rev-9\n");
  EXPECT_NE(summary.find("\nstate: completed\n"), std::string::npos);

  EXPECT_EQ(emptyAs("none", ""), "none");
  // The fallback replaces a truly empty text; blanks count as content.
  EXPECT_EQ(emptyAs("none", "  "), "  ");
}

TEST(Firms, RegistryLookups) {
  const struct {
    std::string firm;
    Texts members;
  } table[] = {
      {"ledger-and-sons", {"ledger", "patchbit", "wrench"}},
      {"arbiter-review-house", {"arbiter"}},
      {"accelerate-lab", {"quartz", "solder"}},
  };
  ASSERT_EQ(firms().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(firms()[i].firmId, table[i].firm);
    EXPECT_EQ(firmMemberNames(firms()[i]), table[i].members);
    for (const auto& name : table[i].members) EXPECT_EQ(firmForOperator(name)->firmId, table[i].firm) << name;
  }
  // Manager a with members b, a, b gives a, b: repeats are dropped and the result is in name
  // order.
  EXPECT_EQ(firmMemberNames(Firm{"f", "a", {"b", "a", "b"}, 0, 0, 0}), (Texts{"a", "b"}));
  EXPECT_FALSE(firmForOperator("Solder"));
  EXPECT_FALSE(firmForOperator("bob"));
  EXPECT_FALSE(lookupFirm("Ledger-And-Sons"));
  EXPECT_TRUE(firmManagerAccepts(ledgerAndSons(), "ledger"));
  EXPECT_FALSE(firmManagerAccepts(ledgerAndSons(), "patchbit"));
  // Names are matched without trimming or case folding, so a trailing blank is enough to be
  // refused.
  EXPECT_FALSE(firmManagerAccepts(ledgerAndSons(), "ledger "));
}

}  // namespace
}  // namespace frobbits::workflow
