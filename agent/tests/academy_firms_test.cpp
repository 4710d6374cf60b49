/*
 * Drives a firm through a curriculum with the planning, implementation and compile-target commands
 * replaced by a fake, while the workflow store and the attempt ledger are real files in a scratch
 * world. The helpers are checked first: curriculum text, stage configuration, workflow id
 * extraction and evidence choice. The route tests then follow the order of a run: ids are checked,
 * planning names a workflow, its ownership is confirmed, its stages are configured, the target is
 * fetched, implementation runs and the outcome is recorded. Failures before implementation must
 * leave the ledger unwritten.
 */
#include "frobbits/academy/firms.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frobbits/academy/firm_ledger.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "scratch_world.hpp"

namespace frobbits::academy {
namespace {

using frobbits::testing::EvaluationWorld;
using workflow::AccelerateWorkflow;
using workflow::StageState;
using workflow::WorkflowStage;
using workflow::WorkflowState;
namespace store = workflow::store;

// Relies on the first table entry being firm-foundation-workflow, whose four stage classes are
// scaffold, implementation, implementation and verification.
const FirmCurriculum& foundation() { return firmCurricula()[0]; }

// The class "old" and the verification "check" are markers: a stage that still carries them was
// not rewritten by the configuration.
WorkflowStage stage(std::string workflowId, std::string id, std::int64_t order,
                    StageState state = StageState::StagePending, std::string evidence = "") {
  WorkflowStage s;
  s.stageWorkflowId = std::move(workflowId);
  s.stagePlanVersion = 1;
  s.stageId = std::move(id);
  s.stageOrder = order;
  s.stageClass = "old";
  s.stageVerification = "check";
  s.stageState = state;
  s.stageAttemptCount = 1;
  s.stageEvidenceRef = std::move(evidence);
  return s;
}

// The defaults match the first firm and the bounty of the foundation curriculum, so a test makes a
// foreign workflow by changing just one of them.
AccelerateWorkflow workflowOf(std::string id, std::string firm = "ledger-and-sons",
                              std::string bounty = "bounty-json-lines-001",
                              WorkflowState state = WorkflowState::WorkflowRunning) {
  return AccelerateWorkflow{std::move(id), "bounty", std::move(bounty), std::move(firm), "ledger", 1, state,
                            "r0", "r0", "2026-01-01T00:00:00Z", "2026-01-01T00:00:00Z"};
}

// Joins workflow, stage and class into one string, so a single comparison pins both the row order
// and the assigned classes.
std::vector<std::string> ids(const std::vector<WorkflowStage>& stages) {
  std::vector<std::string> out;
  for (const auto& s : stages) out.push_back(s.stageWorkflowId + "/" + s.stageId + "/" + s.stageClass);
  return out;
}

// Uses EXPECT because a gtest ASSERT returns without a value and cannot stand in a function that
// returns one. A failed read is reported and yields an empty list.
std::vector<WorkflowStage> allStages() {
  auto read = store::readWorkflowStages();
  EXPECT_TRUE(read);
  return read ? read.value() : std::vector<WorkflowStage>{};
}

TEST(FirmCurricula, TheReportListsBothCurriculaAfterFourLines) {
  const std::string& text = firmAcademyCurriculumText();
  EXPECT_EQ(text,
            "firm academy curriculum:\n"
            "  firm-academy-run <firm-id> <curriculum-id>\n"
            "  production workflow persistence, matching, Frobbit, and Veyrin paths are used without academy "
            "shortcuts.\n"
            "  firm completion and each operator contribution remain separate ledger facts.\n"
            "  firm-foundation-workflow: sequential parser implementation with compile-confirmed handoffs "
            "target=bounty-json-lines-001 accelerate=True stages=scaffold,implementation,implementation,verification "
            "completion=all required workflow stages verified and bounty settlement accepted\n"
            "  firm-recovery-workflow: sequential table-reader implementation with reassignment recovery "
            "target=bounty-toml-reader-001 accelerate=True stages=implementation,implementation,verification,recovery "
            "completion=all required workflow stages verified after any explicit revision or reassignment\n");
  // Flips the flag on a copy to show that accelerate is rendered from the field, as both listed
  // curricula print True.
  FirmCurriculum c = foundation();
  c.firmCurriculumPlanningRequired = false;
  EXPECT_NE(renderFirmCurriculum(c).find(" accelerate=False stages="), std::string::npos);
}

// The stages are stored out of order, so classes handed out by row position would land on the
// wrong ones. The superseded stage takes no class and does not count towards the four; its order 9
// does not move the final order either, so s4 gets the completion clause. Configuring rewrites the
// rows of "w" behind those of "other", although "w" was stored first.
TEST(ConfigureCurriculum, ClassesFollowStageOrderAndTheWorkflowStandsLastSupersededFirst) {
  EvaluationWorld world;
  ASSERT_TRUE(store::storeWorkflowStages("w", {stage("w", "s3", 3), stage("w", "old", 9, StageState::StageSuperseded),
                                               stage("w", "s1", 1), stage("w", "s4", 4), stage("w", "s2", 2)}));
  ASSERT_TRUE(store::storeWorkflowStages("other", {stage("other", "o1", 1)}));
  ASSERT_TRUE(configureCurriculum("w", foundation()));
  const auto stages = allStages();
  EXPECT_EQ(ids(stages), (std::vector<std::string>{"other/o1/old", "w/old/old", "w/s1/scaffold",
                                                   "w/s2/implementation", "w/s3/implementation",
                                                   "w/s4/verification"}));
  EXPECT_EQ(stages[1].stageVerification, "check");
  EXPECT_EQ(stages[4].stageVerification, "check");
  EXPECT_EQ(stages[5].stageVerification, "check; " + foundation().firmCurriculumCompletion);
  // Fields other than the class and the verification must survive the rewrite.
  EXPECT_EQ(stages[5].stageAttemptCount, 1);
  // A second configuration appends the clause again.
  ASSERT_TRUE(configureCurriculum("w", foundation()));
  EXPECT_EQ(allStages()[5].stageVerification,
            "check; " + foundation().firmCurriculumCompletion + "; " + foundation().firmCurriculumCompletion);
}

// The final order is the highest one found, with zero as the floor. Orders 1, 2, 3, 3 give 3, so
// both last stages get the clause; with -4 to -1 the floor stays 0, no stage has that order and
// none gets it.
TEST(ConfigureCurriculum, TheCompletionClauseGoesToEveryStageAtTheFinalOrderNotBelowZero) {
  struct Case {
    std::vector<std::int64_t> orders;
    std::vector<bool> clause;
  };
  const Case cases[] = {
      {{1, 2, 3, 3}, {false, false, true, true}},
      {{-4, -3, -2, -1}, {false, false, false, false}},
      {{-1, 0, 0, -2}, {false, false, true, true}},  // stored sorted: -2, -1, 0, 0
  };
  for (const auto& c : cases) {
    EvaluationWorld world;
    std::vector<WorkflowStage> given;
    for (std::size_t i = 0; i < c.orders.size(); ++i) given.push_back(stage("w", "s" + std::to_string(i), c.orders[i]));
    ASSERT_TRUE(store::storeWorkflowStages("w", given));
    ASSERT_TRUE(configureCurriculum("w", foundation()));
    const auto stages = allStages();
    ASSERT_EQ(stages.size(), 4u);
    // Expected flags go by stored position, not by the order in which the stages were given; a
    // changed verification is enough to show the clause.
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_EQ(stages[k].stageVerification != "check", c.clause[k]) << c.orders[0] << " stage " << k;
  }
}

// Six rows are stored but the superseded one is left out, hence the 5 in the message. The count is
// checked before anything is written, so the stage file stays byte for byte the same. A workflow
// with no rows fails the same way, with 0.
TEST(ConfigureCurriculum, AWrongActiveStageCountIsRefusedAndNothingRewritten) {
  EvaluationWorld world;
  std::vector<WorkflowStage> five;
  for (int i = 1; i <= 5; ++i) five.push_back(stage("w", "s" + std::to_string(i), i));
  five.push_back(stage("w", "gone", 1, StageState::StageSuperseded));
  ASSERT_TRUE(store::storeWorkflowStages("w", five));
  const std::string before = world.evaluationFile("workflow-stages.tsv");
  const auto refused = configureCurriculum("w", foundation());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "accepted plan has 5 stages but curriculum requires 4");
  EXPECT_EQ(world.evaluationFile("workflow-stages.tsv"), before);
  const auto unknown = configureCurriculum("nowhere", firmCurricula()[1]);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "accepted plan has 0 stages but curriculum requires 4");
  EXPECT_EQ(world.evaluationFile("workflow-stages.tsv"), before);
}

// A value of exactly "none" is passed over and the search goes on, which is how a rejected report
// can still yield workflow-9 from a later line. The match is literal: "none " with a trailing
// space counts as an id, a prefix without its space does not match, and an empty value comes back
// as an empty string, not as no result.
TEST(WorkflowIdFromPlanning, TakesTheFirstUsableLineAnywhereInTheReport) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"challenge-accelerate-run: reusable\nworkflow-id: workflow-7\nplanning: not regenerated\n", "workflow-7"},
      {"challenge-accelerate-run: rejected\nworkflow-id: none\naccelerate:\nworkflow-id: workflow-9\n", "workflow-9"},
      {"workflow-id: none\n", std::nullopt},
      {"workflow-id: none \n", "none "},
      {"a\nworkflow-id: ", ""},
      {"workflow-id:x\n", std::nullopt},
      {"challenge-accelerate-run: unknown operator: ledger", std::nullopt},
  };
  for (const auto& [report, expected] : cases) EXPECT_EQ(workflowIdFromPlanning(report), expected) << report;
}

// Stages without evidence are skipped, so order 3 does not hide "b" at order 2. Row position
// matters only between equal orders: "low" stands last but loses to both stages at order 2. With
// no evidence at all the word "none" is returned, ready for the ledger column.
TEST(LatestStageEvidence, TheHighestOrderCarryingEvidenceWinsALaterRowBreakingTies) {
  EXPECT_EQ(latestStageEvidence({stage("w", "1", 1, StageState::StagePending, "a"),
                                 stage("w", "2", 2, StageState::StagePending, "b"), stage("w", "3", 3)}),
            "b");
  EXPECT_EQ(latestStageEvidence({stage("w", "x", 2, StageState::StagePending, "first"),
                                 stage("w", "y", 2, StageState::StagePending, "second"),
                                 stage("w", "z", 1, StageState::StagePending, "low")}),
            "second");
  EXPECT_EQ(latestStageEvidence({stage("w", "1", 1)}), "none");
  EXPECT_EQ(latestStageEvidence({}), "none");
}

// A run with fixed command reports: the calls are counted, the implementation may change the
// workflow's state, and the compile target is given or not.
struct Fake {
  std::string planning;
  std::string implementation = "challenge-accelerate-implement: done\n";
  // When set, the fake implementation stores this state on the workflow; when empty, the stored
  // state is left as it was.
  std::optional<WorkflowState> after;
  // Has three outcomes: a target, an empty optional for one that is not configured, and a failure
  // for one that could not be read.
  corvane::Result<std::optional<CompileTarget>> target = std::optional<CompileTarget>(CompileTarget{});
  int plans = 0;
  int implements = 0;
  // Holds the bounty and the operator of the last planning call, separated by a space.
  std::string planArgs;
  // The callbacks capture this object by pointer, so it must outlive the services it returns;
  // fields are read when a callback runs, not when the services are built.
  FirmAcademyServices services() {
    return {[this](const std::string& bounty, const std::string& op) {
              ++plans;
              planArgs = bounty + " " + op;
              return planning;
            },
            [this](const std::string& id, const std::string& manager, const CompileTarget&) {
              ++implements;
              EXPECT_EQ(manager, "ledger");
              if (after) {
                // Changes the stored workflow instead of the returned text, so a run can report
                // the new state only by reading the store again.
                auto w = store::workflowById(id);
                EXPECT_TRUE(w);
                auto changed = w.value();
                changed.workflowState = *after;
                EXPECT_TRUE(store::storeWorkflow(changed));
              }
              return implementation;
            },
            [this] { return target; }};
  }
};

class FirmAcademyRun : public ::testing::Test {
 protected:
  // Seeds a running workflow that belongs to the firm and has the four stages the curriculum
  // needs. Only s1 and s2 carry evidence, so a recorded attempt must name ev-2. The world member
  // is built before this runs, which gives the store its place to write.
  void SetUp() override {
    ASSERT_TRUE(store::storeWorkflow(workflowOf("workflow-a")));
    ASSERT_TRUE(store::storeWorkflowStages(
        "workflow-a", {stage("workflow-a", "s1", 1, StageState::StagePending, "ev-1"),
                       stage("workflow-a", "s2", 2, StageState::StagePending, "ev-2"), stage("workflow-a", "s3", 3),
                       stage("workflow-a", "s4", 4)}));
    fake.planning = "challenge-accelerate-run: accepted\nbounty: bounty-json-lines-001\nworkflow-id: workflow-a\n";
  }
  std::string ledger() const { return world.evaluationFile("firm-academy-attempts.tsv"); }
  EvaluationWorld world{"2026-12-27T08:40:00Z"};
  Fake fake;
};

// The firm is checked before the curriculum, so the pair "nobody" and "nothing" complains about
// the firm. Ids match exactly, including case and leading spaces. An unknown curriculum also
// prints the curriculum text, so the caller sees the valid ids.
TEST_F(FirmAcademyRun, UnknownIdsAreRefusedBeforeAnythingIsPlanned) {
  const std::pair<std::string, std::string> firmsRefused[] = {
      {"nobody", "firm-foundation-workflow"}, {"Ledger-and-sons", "firm-foundation-workflow"},
      {" ledger-and-sons", "firm-foundation-workflow"}, {"nobody", "nothing"}};
  for (const auto& [firm, curriculum] : firmsRefused)
    EXPECT_EQ(firmAcademyRunRoute(firm, curriculum, fake.services()), "firm-academy-run: unknown firm: " + firm);
  EXPECT_EQ(firmAcademyRunRoute("ledger-and-sons", "firm-foundation", fake.services()),
            "firm-academy-run: unknown curriculum: firm-foundation\n" + firmAcademyCurriculumText());
  EXPECT_EQ(fake.plans, 0);
}

// Neither report holds a usable id: one lacks the line and the other says none. The run stops
// there and hands the planning report back unchanged below its own message.
TEST_F(FirmAcademyRun, APlanningReportWithoutAWorkflowEndsTheRun) {
  const std::string before = world.evaluationFile("workflow-stages.tsv");
  for (const std::string report : {"challenge-accelerate-run: operator not of Vadire rank: ledger",
                                   "challenge-accelerate-run: rejected\nworkflow-id: none\naccelerator-state: x\n"}) {
    fake.planning = report;
    EXPECT_EQ(firmAcademyRunRoute("ledger-and-sons", "firm-foundation-workflow", fake.services()),
              "firm-academy-run: planning did not create or recover an accepted workflow\n" + report);
  }
  // The bounty comes from the curriculum, and the operator is the same manager name that
  // implementation is later given.
  EXPECT_EQ(fake.planArgs, "bounty-json-lines-001 ledger");
  EXPECT_EQ(fake.implements, 0);
  EXPECT_EQ(world.evaluationFile("workflow-stages.tsv"), before);
  EXPECT_EQ(ledger(), "<none>");
}

// The id is picked from anywhere in the planning text, so it may name a workflow of someone else.
// Both firm and bounty must match: workflow-b differs in the firm, workflow-c in the bounty, and
// workflow-z is not stored. This has to be settled before configuration, which would rewrite the
// stages.
TEST_F(FirmAcademyRun, AWorkflowNamedByThePlanningThatIsNotTheFirmsOwnIsNotTouched) {
  ASSERT_TRUE(store::storeWorkflow(workflowOf("workflow-b", "accelerate-lab")));
  ASSERT_TRUE(store::storeWorkflow(workflowOf("workflow-c", "ledger-and-sons", "bounty-toml-reader-001")));
  const std::string before = world.evaluationFile("workflow-stages.tsv");
  const std::pair<std::string, std::string> cases[] = {
      {"workflow-b",
       "error: workflow workflow-b does not belong to firm ledger-and-sons for bounty bounty-json-lines-001"},
      {"workflow-c",
       "error: workflow workflow-c does not belong to firm ledger-and-sons for bounty bounty-json-lines-001"},
      {"workflow-z", "error: workflow not found: workflow-z"},
  };
  for (const auto& [id, error] : cases) {
    fake.planning = "challenge-accelerate-run: rejected\nworkflow-id: none\naccelerate:\nworkflow-id: " + id + "\n";
    EXPECT_EQ(firmAcademyRunRoute("ledger-and-sons", "firm-foundation-workflow", fake.services()),
              "firm-academy-run: curriculum configuration failed\n" + error);
  }
  EXPECT_EQ(fake.implements, 0);
  EXPECT_EQ(world.evaluationFile("workflow-stages.tsv"), before);
  EXPECT_EQ(ledger(), "<none>");
}

TEST_F(FirmAcademyRun, AMismatchedPlanIsAConfigurationFailure) {
  // Storing stages replaces the whole set of the workflow, so the four from the fixture shrink to
  // one.
  ASSERT_TRUE(store::storeWorkflowStages("workflow-a", {stage("workflow-a", "s1", 1)}));
  EXPECT_EQ(firmAcademyRunRoute("ledger-and-sons", "firm-foundation-workflow", fake.services()),
            "firm-academy-run: curriculum configuration failed\nerror: accepted plan has 1 stages but curriculum "
            "requires 4");
  EXPECT_EQ(fake.implements, 0);
}

// Configuration comes before the target is fetched and is not rolled back, so the first stage is
// already a scaffold when the run stops. The second call runs on the same configured workflow and
// gets as far as the target again.
TEST_F(FirmAcademyRun, WithoutACompileTargetTheConfigurationStaysAndNothingIsRecorded) {
  fake.target = std::optional<CompileTarget>{};
  EXPECT_EQ(firmAcademyRunRoute("ledger-and-sons", "firm-foundation-workflow", fake.services()),
            "firm-academy-run: compile target is not configured");
  EXPECT_EQ(allStages()[0].stageClass, "scaffold");
  fake.target = corvane::fail("frobbit.config: unreadable");
  EXPECT_EQ(firmAcademyRunRoute("ledger-and-sons", "firm-foundation-workflow", fake.services()),
            "firm-academy-run: compile target unavailable\nerror: frobbit.config: unreadable");
  EXPECT_EQ(fake.implements, 0);
  EXPECT_EQ(ledger(), "<none>");
}

// The workflow is stored as running and the fake completes it during implementation. Seeing
// "completed" in both the report and the row proves that the state is read after that step.
TEST_F(FirmAcademyRun, AFullRunReportsAndRecordsTheWorkflowStateAfterImplementation) {
  fake.after = WorkflowState::WorkflowCompleted;
  EXPECT_EQ(firmAcademyRunRoute("ledger-and-sons", "firm-foundation-workflow", fake.services()),
            "firm-academy-run:\nfirm: ledger-and-sons\ncurriculum: firm-foundation-workflow\nworkflow-id: workflow-a\n"
            "firm-outcome: completed\noperator-contributions: workflow stage assignments and transitions\n"
            "academy-ledger: recorded\nchallenge-accelerate-implement: done\n");
  EXPECT_EQ(ledger(), "firm-id\tcurriculum-id\tworkflow-id\tstatus\tevidence-ref\tstamp\n"
                      "ledger-and-sons\tfirm-foundation-workflow\tworkflow-a\tcompleted\tev-2\t2026-12-27T08:40:00Z\n");
}

// The implementation text is not interpreted: a refusal is appended as it stands, and the outcome
// still comes from the stored workflow, here running. The attempt is recorded all the same.
TEST_F(FirmAcademyRun, ARefusedImplementationStillGivesTheSevenLinesAndARow) {
  fake.implementation = "challenge-accelerate-implement: only the accepting firm manager may advance this workflow: x";
  const std::string out = firmAcademyRunRoute("ledger-and-sons", "firm-foundation-workflow", fake.services());
  EXPECT_TRUE(out.ends_with("firm-outcome: running\noperator-contributions: workflow stage assignments and "
                            "transitions\nacademy-ledger: recorded\n" + fake.implementation)) << out;
  EXPECT_NE(ledger().find("\tworkflow-a\trunning\tev-2\t"), std::string::npos);
}

// Calls runFirmCurriculum directly, since the route would stop earlier: no workflow or stages are
// stored here, and configuration needs four stages. Neither failure ends the run; each fills its
// own line and the implementation text still follows.
TEST(FirmAcademyRunAlone, AnUnreadableWorkflowAndAFailedAppendAreWordsOfTheReport) {
  EvaluationWorld world;
  FirmCurriculum curriculum = foundation();
  Fake fake;
  // Implementation takes the evaluation root away: the workflow cannot be read back and the
  // ledger cannot be appended.
  auto services = fake.services();
  // Replaces only the implementation callback; it captures the world by reference and is called
  // before the world goes out of scope.
  services.implement = [&](const std::string&, const std::string&, const CompileTarget&) {
    std::filesystem::remove(world.root() / "frobbit.config");
    return std::string("impl");
  };
  const std::string out = runFirmCurriculum(firms()[0], curriculum, "workflow-a", services);
  // The root is still gone, so this append fails for the same reason and supplies the expected
  // error text without spelling it out.
  const auto recorded = recordFirmAcademyAttempt({});
  ASSERT_FALSE(recorded);
  EXPECT_EQ(out, "firm-academy-run:\nfirm: ledger-and-sons\ncurriculum: firm-foundation-workflow\n"
                 "workflow-id: workflow-a\nfirm-outcome: unavailable\noperator-contributions: workflow stage "
                 "assignments and transitions\nacademy-ledger: failed: " + recorded.error() + "\nimpl");
}

}  // namespace
}  // namespace frobbits::academy
