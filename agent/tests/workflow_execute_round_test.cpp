/*
 * Checks whole rounds of a workflow: one advance, a continuation made of repeated advances, and
 * the run of a stage that already has an operator. The fixture stores a workflow and its stages,
 * calls the round functions with runners that a test may replace by lambdas, and compares the
 * returned report with a summary built from the ledgers afterwards. Most round tests leave the
 * runners empty, since their stages give no work to run. The parameterised suite fills them in and
 * records which are called for each stage class.
 */
#include "frobbits/workflow/execute.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "evaluation_root_test_base.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "scratch_world.hpp"

namespace frobbits::workflow {
namespace {

namespace fs = std::filesystem;
using SS = StageState;

// This line closes a report twice in a row, so the expected texts below append it two times.
const std::string kR = "accelerator-authority: n/a (non-bounty)";

// The default firm is one that the rounds can resolve. Passing another name is how a test reaches
// the unknown-firm path.
AccelerateWorkflow programme(std::string firm = "ledger-and-sons") {
  return AccelerateWorkflow{"W", "workboard-program", "p", std::move(firm), "ledger", 1,
                            WorkflowState::WorkflowRunning, "unstarted", "rev-0", "2026-01-01T00:00:00Z",
                            "2026-01-01T00:00:00Z"};
}

WorkflowStage stage(std::string id, SS state, std::string cls = "implementation", std::string scope = "src/") {
  WorkflowStage s;
  s.stageWorkflowId = "W";
  s.stagePlanVersion = 1;
  s.stageId = std::move(id);
  s.stageOrder = 1;
  s.stageClass = std::move(cls);
  s.stageRepositoryScope = std::move(scope);
  s.stageState = state;
  s.stageMaxAttempts = 2;
  s.stageUpdatedAt = "2026-01-01T00:00:00Z";
  return s;
}

class Round : public frobbits::testing::EvaluationRootTest {
 protected:
  // ASSERT needs a function that returns void. A failure here leaves only this helper, so the
  // calling test carries on and fails at its own checks.
  void put(const AccelerateWorkflow& w, const std::vector<WorkflowStage>& stages) {
    ASSERT_TRUE(store::storeWorkflow(w));
    ASSERT_TRUE(store::storeWorkflowStages(w.workflowId, stages));
  }
  std::string summary() {
    // Reads the ledgers at the time of the call, so it has to run after the round whose report it
    // is compared with.
    return workflowSummary(store::workflowById("W").value(), store::stagesForWorkflow("W").value());
  }
  StageRunners runners;
  frobbits::testing::FixedClock clock{"2026-12-27T10:00:00Z"};
};

TEST_F(Round, AbsentWorkflow) {
  // The two calls differ in shape: a continuation repeats the reason on a line of its own and ends
  // with a line feed, while a single advance does neither.
  EXPECT_EQ(advanceWorkflow({}, "nope", runners), "workflow-advance: unavailable\nerror: workflow not found: nope");
  EXPECT_EQ(continueWorkflow({}, "nope", runners),
            "workflow-advance: unavailable\nerror: workflow not found: nope\nworkflow not found: nope\n");
}

TEST_F(Round, ReportShapesWithoutLiveWork) {
  struct Case {
    const char* name;
    AccelerateWorkflow workflow;
    std::vector<WorkflowStage> stages;
    std::string middle;  // between the summary and R1
  };
  // The text between summary and closing lines depends on the case. The awaiting line follows the
  // summary directly, while the plain authority line brings its own line feed. The three scopes
  // pin how the job name is found: "workboard:gan-plan-001" loses its prefix, a bare name is used
  // as it is, and "Workboard:" with a capital is not seen as the prefix and stays in the name.
  const std::vector<Case> cases = {
      {"all verified", programme(), {stage("a", SS::StageVerified)}, ""},
      {"none available", programme(), {stage("a", SS::StageFailed)}, "\naccelerator-authority: n/a"},
      {"quarn prefixed", programme(), {stage("q", SS::StageAvailable, "quarn-work", "workboard:gan-plan-001")},
       "awaiting linked Quarn workboard job: gan-plan-001\naccelerator-authority: n/a"},
      {"quarn bare", programme(), {stage("q", SS::StageAvailable, "quarn-work", "gan-plan-001")},
       "awaiting linked Quarn workboard job: gan-plan-001\naccelerator-authority: n/a"},
      {"quarn other case", programme(), {stage("q", SS::StageAvailable, "quarn-work", "Workboard:gan-plan-001")},
       "awaiting linked Quarn workboard job: Workboard:gan-plan-001\naccelerator-authority: n/a"},
  };
  for (const auto& c : cases) {
    put(c.workflow, c.stages);
    const std::string out = advanceWorkflow({}, "W", runners);
    EXPECT_EQ(out, summary() + c.middle + "\n" + kR + "\n" + kR) << c.name;
  }
  // Both forms of "no transitions" are accepted: a history file that was never created and one
  // without rows. The check comes after the loop, so it covers all the cases together.
  EXPECT_TRUE(fs::exists(root() / "workflow-transitions.tsv") == false ||
              store::readWorkflowTransitions().value().empty());
}

TEST_F(Round, UnknownFirmBlocksWithoutAuthorityLine) {
  // The stage has no dependencies, so the round can open it before it looks up the firm. That is
  // why the expected block is the last transition and does not start from "pending".
  put(programme("no-such-firm"), {stage("a", SS::StagePending)});
  const std::string out = advanceWorkflow({}, "W", runners);
  EXPECT_EQ(out, summary() + "reason: unknown owning firm: no-such-firm\n" + kR + "\n" + kR);
  // The pending stage was opened in memory, so the block runs from "available".
  const auto all = store::readWorkflowTransitions().value();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back().transitionFrom, "available");
  EXPECT_EQ(all.back().transitionTo, "blocked");
  // The stored state is blocked now, so a continuation runs one round.
  EXPECT_EQ(store::workflowById("W").value().workflowState, WorkflowState::WorkflowBlocked);
}

TEST_F(Round, ContinuationBudget) {
  // No stage rows: one round, then the safety stop first.
  put(programme(), {});
  const std::string one = continueWorkflow({}, "W", runners);
  EXPECT_TRUE(one.starts_with("workflow-continue: safety stop\n")) << one;
  EXPECT_TRUE(one.ends_with("\n"));
  // Three rows that stay running (a quarn stage is skipped here: none is available).
  put(programme(), {stage("a", SS::StageRunning), stage("b", SS::StageRunning), stage("c", SS::StageSuperseded)});
  const std::string four = continueWorkflow({}, "W", runners);
  std::size_t rounds = 0;
  // Each round's report holds one "workflow: W" line, so counting those lines counts the rounds.
  // The step past each match keeps the search from finding the same one again.
  for (std::size_t pos = 0; (pos = four.find("workflow: W\n", pos)) != std::string::npos; ++pos) ++rounds;
  EXPECT_EQ(rounds, 4u) << four;
  EXPECT_TRUE(four.starts_with("workflow-continue: safety stop\n"));
  // A quarn stage ends it after the first round.
  put(programme(), {stage("q", SS::StageAvailable, "quarn-work", "gan-plan-001"), stage("b", SS::StagePending)});
  const std::string quarn = continueWorkflow({}, "W", runners);
  EXPECT_FALSE(quarn.starts_with("workflow-continue: safety stop"));
  EXPECT_EQ(quarn.find("workflow: W\n"), quarn.rfind("workflow: W\n"));
}

TEST_F(Round, UnreadableStageLedger) {
  put(programme(), {});
  // The file has to go first, because a directory cannot be created over it. The workflow row
  // stays readable, so the error comes from the stages alone.
  fs::remove(root() / "workflow-stages.tsv");
  fs::create_directories(root() / "workflow-stages.tsv");
  const std::string out = continueWorkflow({}, "W", runners);
  EXPECT_TRUE(out.starts_with("workflow-continue: unavailable\nerror: ")) << out;
  EXPECT_FALSE(out.ends_with("\n"));
  EXPECT_TRUE(advanceWorkflow({}, "W", runners).starts_with("workflow-advance: unavailable\nerror: "));
}

// The runner names are joined with a space after each, so one string pins which runners were
// called, how often and in what order.
struct ClassCase {
  std::string stageClass;
  frobbit::FrobbitReport report;
  std::string ran;  // the runners called, in order
  SS outcome;
};

class AssignedStage : public Round, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(AssignedStage, RunsTheLoopOfItsClass) {
  const auto& c = GetParam();
  std::string ran;
  // The lambdas hold references to locals of this test, which is enough because the fixture and
  // its runners live no longer than the single case.
  runners.compileLoop = [&](const std::string& who, const CompileTarget&, std::string_view prompt) {
    EXPECT_EQ(who, "wrench");
    EXPECT_NE(prompt.find("Current stage: a\n"), std::string_view::npos);
    ran += "compile ";
    return c.report;
  };
  runners.implementationLoop = [&](const std::string&, const CompileTarget&, std::string_view) {
    ran += "implementation ";
    return c.report;
  };
  runners.verification = [&](const std::string&, const CompileTarget&) {
    ran += "verification ";
    return std::pair{true, std::string("clean")};
  };
  auto s = stage("a", SS::StageAvailable, c.stageClass);
  s.stageCapabilities = {"haskell", "verification"};
  // "wrench" has already tried this stage. Running it again must raise the count from 1 to 2
  // without adding the name a second time or changing the order.
  s.stageAttemptedOperators = {"wrench", "patchbit"};
  s.stageAttemptCount = 1;
  put(programme(), {s});
  const Firm firm{"ledger-and-sons", "ledger", {"patchbit", "wrench"}, 0, 0, 0};
  const WorkflowSelection pick{{"wrench", Rank::Frobbit, 10, {}, {}, 50, 0, 0, ""}, "firm-member"};
  executeAssigned({}, firm, programme(), {s}, s, pick, runners);
  EXPECT_EQ(ran, c.ran);
  const auto after = store::stagesForWorkflow("W").value().at(0);
  EXPECT_EQ(after.stageState, c.outcome);
  EXPECT_EQ(after.stageAttemptCount, 2);
  EXPECT_EQ(after.stageAttemptedOperators, (std::vector<std::string>{"wrench", "patchbit"}));
  EXPECT_EQ(after.stageInputRevision, "rev-0");
  const auto all = store::readWorkflowTransitions().value();
  // Guards the indexed reads below: assignment, start and at least one outcome row must exist.
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[0].transitionFrom, "available");
  EXPECT_EQ(all[0].transitionTo, "assigned");
  EXPECT_EQ(all[0].transitionReason, "assignment-policy=firm-member");
  EXPECT_EQ(all[0].transitionRevision, "rev-0");
  EXPECT_EQ(all[1].transitionTo, "running");
  EXPECT_EQ(all[1].transitionReason, "assignment accepted; invoking bounded Frobbit compile loop");
}

// An implementation stage gets a separate build only after a landing: with {true, 0, ""} the
// verification runner is not called and the stage fails. The other two classes use a single
// runner, and for "verification-only" the report in the row is not used at all.
INSTANTIATE_TEST_SUITE_P(
    Classes, AssignedStage,
    ::testing::Values(ClassCase{"repair-or-verify", {true, 0, ""}, "compile ", SS::StageVerified},
                      ClassCase{"repair-or-verify", {false, 1, "hs-json-diff-apply: ok\n"}, "compile ", SS::StageFailed},
                      ClassCase{"implementation", {true, 1, "hs-json-diff-apply: ok\n"}, "implementation verification ",
                                SS::StageVerified},
                      ClassCase{"implementation", {true, 0, ""}, "implementation ", SS::StageFailed},
                      ClassCase{"verification-only", {true, 0, ""}, "verification ", SS::StageVerified}));

}  // namespace
}  // namespace frobbits::workflow
