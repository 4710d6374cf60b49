/*
 * Checks the text reports on workflows and a manager's reassignment of a stage. The routes answer
 * with plain strings, for failures too, so the tests compare wording, in full where it is fixed
 * and by its recognisable parts where it holds a path. State is put into the ledgers through the
 * store functions, or by writing the files for rows the store would not produce. Reports are then
 * compared with that state, and for reassignment the ledgers are read again to see what changed
 * and what did not.
 */
#include "frobbits/workflow/routes.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "frobbits/firms.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/revise.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "frobbits/workflow/workboard.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::workflow {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::ScratchWorld;
using SS = StageState;

const std::string kStamp = "2026-12-27T10:00:00Z";
const std::string kNotFound = "frobbit.config not found near executable or working directory";

class WorkflowInspection : public frobbits::testing::EvaluationRootTest {
 protected:
  frobbits::testing::FixedClock clock{kStamp};
  // A development workflow of ledger-and-sons with the two stages A and B.
  AccelerateWorkflow created(const std::string& source = "job-7") {
    // The source id shows up in the firm listing as development:job-7, so tests that need two
    // workflows pass their own.
    return createAcceptedWorkflow("development", source, *lookupFirm("ledger-and-sons"), "ledger", "r", "h",
                                  {"A", "B"}, "x")
        .value();
  }
};

TEST_F(WorkflowInspection, StoreCountsOnAFreshRoot) {
  EXPECT_EQ(workflowStoreStatusRoute(),
            "workflow-store: ok\nworkflows: 0\nstages: 0\nplans: 0\ntransitions: 0\nworkboard-links: 0\n");
  // After the report six ledgers exist, each with nothing but its header line. The academy
  // attempts ledger is among them, although the report has no count for it.
  const std::pair<const char*, std::string> headers[] = {
      {"workflows.tsv", store::workflowHeader},
      {"workflow-stages.tsv", store::stageHeader},
      {"workflow-plans.tsv", store::planHeader},
      {"workflow-transitions.tsv", store::transitionHeader},
      {"workflow-workboard-links.tsv", linkHeader},
      {"firm-academy-attempts.tsv", "firm-id\tcurriculum-id\tworkflow-id\tstatus\tevidence-ref\tstamp"},
  };
  for (const auto& [name, header] : headers) EXPECT_EQ(file(name), header + "\n") << name;
}

TEST_F(WorkflowInspection, StoreCountsOnlyReadableRows) {
  const AccelerateWorkflow w = created();
  auto stages = store::stagesForWorkflow(w.workflowId).value();
  // A superseded stage is still a readable row, so the count below stays at 2 stages.
  stages[0].stageState = SS::StageSuperseded;
  ASSERT_TRUE(store::storeWorkflowStages(w.workflowId, stages));
  ASSERT_TRUE(linkWorkflowToWorkboard(w.workflowId, "gan-plan-001").starts_with("workflow-link-workboard: ok"));
  const std::string counts =
      "workflow-store: ok\nworkflows: 1\nstages: 2\nplans: 1\ntransitions: 0\nworkboard-links: 1\n";
  EXPECT_EQ(workflowStoreStatusRoute(), counts);
  // Each file gets an empty line, a second header and a row with too few fields. None of them
  // parses as a record, so the counts must not move.
  for (const auto& [name, header] : {std::pair<std::string, std::string>{"workflows.tsv", store::workflowHeader},
                                     {"workflow-plans.tsv", store::planHeader},
                                     {"workflow-workboard-links.tsv", linkHeader}})
    world.write(".frobbits-evaluation/" + name, file(name) + "\n" + header + "\nshort\trow\n");
  EXPECT_EQ(workflowStoreStatusRoute(), counts);
}

TEST_F(WorkflowInspection, FirmListing) {
  // A firm without workflows gets a listing with none in it, not an error.
  EXPECT_EQ(firmWorkflowsRoute("x"), "firm-workflows: x\n  none\n");
  const AccelerateWorkflow first = created("job-1");
  const AccelerateWorkflow second = created("job-2");
  // The stored state shows, even when the stages would derive another.
  AccelerateWorkflow failedLooking = first;
  failedLooking.workflowState = WorkflowState::WorkflowFailed;
  // Storing moves the row to the head of the ledger, which agrees with job-1 being listed before
  // job-2 below although it was created first.
  ASSERT_TRUE(store::storeWorkflow(failedLooking));
  EXPECT_EQ(firmWorkflowsRoute("ledger-and-sons"),
            "firm-workflows: ledger-and-sons\n"
            "  " + first.workflowId + " source=development:job-1 state=failed manager=ledger | accelerator-cursor: n/a\n"
            "  " + second.workflowId + " source=development:job-2 state=pending manager=ledger | accelerator-cursor: n/a\n");
  // Firm ids are compared with their case, so the capital letter finds nothing.
  EXPECT_EQ(firmWorkflowsRoute("Ledger-and-sons"), "firm-workflows: Ledger-and-sons\n  none\n");

  // A bounty workflow before its accelerator state exists.
  AccelerateWorkflow bounty = first;
  // The copy keeps the id of the first workflow, so storing it further down replaces that row and
  // the state route then finds the bounty form under the same id.
  bounty.workflowSourceKind = "bounty";
  bounty.workflowSourceId = "bounty-yaml-parser-001";
  const std::string line = renderFirmWorkflowLine(bounty);
  const std::string missing = " | accelerator-cursor: unavailable (missing accelerator state: ";
  // The message contains a file path that depends on the scratch directory, so only the text
  // before it and the ending after it are checked.
  ASSERT_NE(line.find(missing), std::string::npos) << line;
  EXPECT_TRUE(line.ends_with(".json)")) << line;
  ASSERT_TRUE(store::storeWorkflow(bounty));
  const std::string state = workflowStateRoute(bounty.workflowId);
  // The leading newline ties each match to the start of a line; the missing state is reported
  // twice, once as the cursor and once as the state.
  EXPECT_NE(state.find("\naccelerator-cursor: unavailable (missing accelerator state: "), std::string::npos) << state;
  EXPECT_NE(state.find("\naccelerator-state: missing accelerator state: "), std::string::npos) << state;
}

TEST_F(WorkflowInspection, StateReport) {
  EXPECT_EQ(workflowStateRoute("missing-workflow-id"), "workflow-state: workflow not found: missing-workflow-id");
  // Even a lookup that finds nothing leaves these four ledgers behind, because reading a missing
  // ledger creates it.
  for (const char* name : {"workflows.tsv", "workflow-stages.tsv", "workflow-plans.tsv", "workflow-transitions.tsv"})
    EXPECT_TRUE(fs::exists(root() / name)) << name;

  const AccelerateWorkflow w = created();
  const auto stages = store::stagesForWorkflow(w.workflowId).value();
  // The upper part comes from workflowSummary itself, so only the lines added after it are spelled
  // out here.
  EXPECT_EQ(workflowStateRoute(w.workflowId), workflowSummary(w, stages) +
                                                  "\nplan-versions: 1\ntransitions: 0\naccelerator-cursor: n/a\n"
                                                  "accelerator-state: n/a (non-bounty workflow)\n");
  // Versions 2 and 3, each naming the one before it, join version 1 from the creation and make
  // three.
  for (std::int64_t v : {2, 3})
    ASSERT_TRUE(store::recordWorkflowPlan(WorkflowPlan{w.workflowId, v, v - 1, "accepted", "", "", "", kStamp}));
  // A plan of another workflow, which must not raise the count to four.
  ASSERT_TRUE(store::recordWorkflowPlan(WorkflowPlan{"other", 1, 0, "accepted", "", "", "", kStamp}));
  ASSERT_TRUE(store::recordWorkflowTransition(store::newTransition(w.workflowId, "s", "a", "b", "", "", "", "")));
  const std::string report = workflowStateRoute(w.workflowId);
  EXPECT_NE(report.find("\n\nplan-versions: 3\ntransitions: 1\n"), std::string::npos) << report;
}

// Uses a bare scratch world instead of the fixture, so there is no configuration to find. The
// first two routes put the error on a line of its own, the other two append it to their label.
TEST(WorkflowInspectionNoConfig, FailureForms) {
  ScratchWorld world;
  EXPECT_EQ(workflowStoreStatusRoute(), "workflow-store: failed\nerror: " + kNotFound);
  EXPECT_EQ(firmWorkflowsRoute("x"), "firm-workflows: unavailable\nerror: " + kNotFound);
  EXPECT_EQ(workflowStateRoute("w"), "workflow-state: " + kNotFound);
  EXPECT_EQ(reassignWorkflowStage("w", "s", "m"), "workflow-reassign: " + kNotFound);
  // A route that cannot find its root must not create ledgers in the working directory either.
  EXPECT_TRUE(fs::is_empty(world.root()));
}

// Runs through the refusals first and the successful reassignment after them, so that the
// transition ledger can be shown to be empty in between and to hold exactly one entry at the end.
TEST_F(WorkflowInspection, Reassignment) {
  const AccelerateWorkflow w = created();
  auto stages = store::stagesForWorkflow(w.workflowId).value();
  const std::string a = stages[0].stageId;
  const std::string b = stages[1].stageId;
  // Changes the local copy and stores all stages from it. The copy is never read again from the
  // ledger, so each call also writes the other stage back as this test last set it. A failed
  // assertion in here leaves only the lambda.
  auto setStage = [&](std::size_t k, SS state, std::int64_t attempts, const std::string& operatorName = "wrench") {
    stages[k].stageState = state;
    stages[k].stageAttemptCount = attempts;
    stages[k].stageAssignedOperator = operatorName;
    stages[k].stageAttemptedOperators = {operatorName};
    stages[k].stageEvidenceRef = "ev-" + std::to_string(k);
    ASSERT_TRUE(store::storeWorkflowStages(w.workflowId, stages));
  };
  const std::string notReassignable = "workflow-reassign: stage is not reassignable";
  // The caller is the owning manager throughout, so the refusals come from the stage alone. A
  // failed stage has its own message once its attempts reach the limit, here 2 of 2.
  const struct {
    SS state;
    std::int64_t attempts;
    std::string report;
  } refusals[] = {
      {SS::StageRunning, 1, notReassignable},
      {SS::StageLanded, 1, notReassignable},
      {SS::StageSuperseded, 1, notReassignable},
      {SS::StagePending, 0, notReassignable},
      {SS::StageVerified, 1, notReassignable},
      {SS::StageFailed, 2, "workflow-reassign: retry policy exhausted; replan or add a corrective stage"},
  };
  for (const auto& r : refusals) {
    setStage(0, r.state, r.attempts);
    const std::string before = file("workflow-stages.tsv");
    EXPECT_EQ(reassignWorkflowStage(w.workflowId, a, "ledger"), r.report) << renderStageState(r.state);
    // Comparing the whole file shows that a refusal does not even touch the update stamp.
    EXPECT_EQ(file("workflow-stages.tsv"), before);
  }
  EXPECT_EQ(reassignWorkflowStage("nope", a, "ledger"), "workflow-reassign: workflow not found: nope");
  // The stage is still failed at 2 of 2 here, yet the answer is about the manager: ownership is
  // checked before the retry limit.
  EXPECT_EQ(reassignWorkflowStage(w.workflowId, a, "Ledger"),
            "workflow-reassign: only the owning manager may reassign: ledger");
  const AccelerateWorkflow other = created("job-8");
  // At 1 of 2 the stage could be reassigned in its own workflow, so the refusal below is due to it
  // not belonging to the other one.
  setStage(0, SS::StageFailed, 1);
  EXPECT_EQ(reassignWorkflowStage(other.workflowId, a, "ledger"), notReassignable);
  EXPECT_TRUE(store::readWorkflowTransitions().value().empty());

  // Failed at 1 of 2, beside a blocked stage: the workflow derives failed/blocked before, running after.
  setStage(1, SS::StageBlocked, 1);
  const std::string report = reassignWorkflowStage(w.workflowId, a, "ledger");
  ASSERT_TRUE(report.starts_with("workflow-reassign: available\n")) << report;
  EXPECT_NE(report.find("\nstate: running\n"), std::string::npos) << report;
  // Reassignment clears the operator but neither resets nor raises the attempt count, so the retry
  // limit keeps its effect.
  EXPECT_NE(report.find("  " + a + " state=available operator=unassigned attempts=1/2 deps= "), std::string::npos);
  const auto after = store::stagesForWorkflow(w.workflowId).value();
  // The history stays on the row: who has tried it and the evidence of the failed attempt.
  EXPECT_EQ(after[0].stageAttemptedOperators, std::vector<std::string>{"wrench"});
  EXPECT_EQ(after[0].stageEvidenceRef, "ev-0");
  EXPECT_EQ(after[0].stageUpdatedAt, kStamp);
  // The new state is written to the workflow's row too, not just shown in the report.
  EXPECT_EQ(store::workflowById(w.workflowId).value().workflowState, WorkflowState::WorkflowRunning);
  EXPECT_EQ(store::readWorkflowTransitions().value(),
            std::vector<WorkflowTransition>{store::newTransition(w.workflowId, a, "failed", "available", "",
                                                                 "manager requested governed reassignment", "ev-0",
                                                                 "unstarted")});
  // An assigned stage goes back as well.
  setStage(1, SS::StageAssigned, 1);
  EXPECT_TRUE(reassignWorkflowStage(w.workflowId, b, "ledger").starts_with("workflow-reassign: available\n"));
}

}  // namespace
}  // namespace frobbits::workflow
