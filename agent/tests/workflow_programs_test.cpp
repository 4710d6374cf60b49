/*
 * Tests the path from a catalogue programme to a stored workflow. createProgramWorkflow checks the
 * programme, the firm and the manager, creates an accepted workflow from the programme's
 * objectives, and has its stages reshaped to the catalogue's class, scope and capabilities. It
 * answers with report text in success and failure alike, so the tests compare strings and then
 * read the ledgers. The objectives and the stage shape are parallel lists, and reshaping is
 * refused when their lengths differ.
 */
#include "frobbits/workflow/programs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "corvane/core/files.hpp"
#include "corvane/core/digest.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "frobbits/workflow/store/history.hpp"
#include "evaluation_root_test_base.hpp"
#include "scratch_world.hpp"

namespace frobbits::workflow {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::FixedClock;
using frobbits::testing::ScratchWorld;
using Texts = std::vector<std::string>;

const std::string kStamp = "2026-12-27T10:00:00Z";

class ProgramWorkflows : public frobbits::testing::EvaluationRootTest {
 protected:
  frobbits::testing::FixedClock clock{kStamp};
};

TEST(ProgramCatalogue, Listing) {
  EXPECT_EQ(workflowProgramsText(),
            "workflow programs:\n"
            "  workflow-create-program <program-id> <firm-id> <manager>\n"
            "  catalogue planning and final review remain Quarn workboard jobs; only landed implementation stages "
            "enter Frobbit and Veyrin.\n"
            "  gan-program-001: simple GAN implementation programme stages=7\n");
  ASSERT_EQ(workflowPrograms().size(), 1u);
  // The two lists are matched by position when stages are configured, so adding an objective
  // without a shape would make creation of this programme fail.
  EXPECT_EQ(workflowPrograms()[0].programObjectives.size(), ganStageShape().size());
  EXPECT_TRUE(corvane::textform::show(workflowPrograms()[0])
                  .starts_with(R"(WorkflowProgram {programId = "gan-program-001", programTitle = "simple GAN)"));
}

// Stages are compared with the catalogue by index, while ids, orders and dependencies still follow
// the plain creation rules: stage k + 1 depends on stage k.
TEST_F(ProgramWorkflows, CreationShapesTheSevenStages) {
  const std::string report = createProgramWorkflow("gan-program-001", "accelerate-lab", "quartz");
  const auto workflows = store::readWorkflows().value();
  ASSERT_EQ(workflows.size(), 1u);
  const AccelerateWorkflow& w = workflows[0];
  EXPECT_EQ(report, "workflow-create-program: accepted\nworkflow-id: " + w.workflowId);
  // The number before the stamp is the context hash. It also appears in the plan row below, so a
  // change to it alters the workflow id as well.
  EXPECT_EQ(w.workflowId, "workflow-gan-program-001-" +
                              corvane::contentDigest("workboard-programgan-program-001accelerate-labquartz"
                                                     "2650079248021064610" + kStamp));
  EXPECT_EQ(w.workflowSourceKind, "workboard-program");
  EXPECT_EQ(store::readWorkflowPlans().value(),
            (std::vector<WorkflowPlan>{{w.workflowId, 1, 0, "accepted", "catalogue:gan-program-001",
                                        "2650079248021064610", "", kStamp}}));

  const auto stages = store::readWorkflowStages().value();
  ASSERT_EQ(stages.size(), 7u);
  for (std::size_t k = 0; k < 7; ++k) {
    const auto& s = stages[k];
    EXPECT_EQ(s.stageOrder, static_cast<std::int64_t>(k + 1));
    EXPECT_EQ(s.stageId, w.workflowId + "-v1-stage-" + std::to_string(k + 1));
    EXPECT_EQ(s.stageClass, ganStageShape()[k].shapeClass);
    EXPECT_EQ(s.stageRepositoryScope, ganStageShape()[k].shapeScope);
    EXPECT_EQ(s.stageCapabilities, ganStageShape()[k].shapeCapabilities);
    EXPECT_EQ(s.stageDependencies, k == 0 ? Texts{} : Texts{stages[k - 1].stageId});
    EXPECT_EQ(s.stageObjective, workflowPrograms()[0].programObjectives[k]);
    EXPECT_EQ(s.stageVerification,
              "Veyrin vaziroz succeeds after governed landing; all implementation stages compile through Veyrin "
              "vaziroz and the deterministic smoke stage is verified");
  }
  // The two ends stand for workboard jobs; the verification moves to the sixth stage.
  EXPECT_EQ(stages[0].stageRepositoryScope, "workboard:gan-plan-001");
  EXPECT_EQ(stages[6].stageRepositoryScope, "workboard:gan-review-001");
  for (std::size_t k : {0u, 6u}) {
    EXPECT_EQ(stages[k].stageClass, "quarn-work");
    EXPECT_TRUE(stages[k].stageCapabilities.empty());
  }
  EXPECT_EQ(stages[1].stageClass, "scaffold");
  EXPECT_EQ(stages[5].stageClass, "verification-only");
  // Plain creation would put "verification" on the last stage. Here it must be on index 5 alone,
  // because the seventh stage is a workboard job with no capabilities.
  for (std::size_t k = 0; k < 7; ++k)
    EXPECT_EQ(std::count(stages[k].stageCapabilities.begin(), stages[k].stageCapabilities.end(), "verification"),
              k == 5 ? 1 : 0);
  // A second run in the same second is a workflow of its own.
  const std::string again = createProgramWorkflow("gan-program-001", "accelerate-lab", "quartz");
  // The same inputs and the fixed stamp give the same base id, so the second run takes the suffix
  // -2. Its seven stages join the first seven, making 14.
  EXPECT_EQ(again, "workflow-create-program: accepted\nworkflow-id: " + w.workflowId + "-2");
  EXPECT_EQ(store::readWorkflowStages().value().size(), 14u);
}

// The first row has a wrong programme and a wrong firm, and the programme is the one reported,
// which shows that it is checked first. In the last row solder belongs to the firm but does not
// manage it. With no root directory afterwards, none of the three got as far as a write.
TEST_F(ProgramWorkflows, RefusalsTouchNoLedger) {
  const struct {
    const char* program;
    const char* firm;
    const char* manager;
    std::string report;
  } cases[] = {
      {"GAN-PROGRAM-001", "no-firm", "quartz", "workflow-create-program: unknown program: GAN-PROGRAM-001"},
      {"gan-program-001", "Accelerate-Lab", "quartz", "workflow-create-program: unknown firm: Accelerate-Lab"},
      {"gan-program-001", "accelerate-lab", "solder", "workflow-create-program: manager does not own firm accelerate-lab"},
  };
  for (const auto& c : cases) EXPECT_EQ(createProgramWorkflow(c.program, c.firm, c.manager), c.report);
  EXPECT_FALSE(fs::exists(root()));
}

TEST_F(ProgramWorkflows, StageShapeMismatchWritesNothing) {
  // Calling plain creation with two objectives produces a programme workflow with two stages,
  // where the shape lists seven.
  const auto created = createAcceptedWorkflow("workboard-program", "gan-program-001", *lookupFirm("accelerate-lab"),
                                              "quartz", "r", "h", {"one", "two"}, "x");
  ASSERT_TRUE(created);
  // The file's text is kept to show that the length check comes before any stage is rewritten; a
  // partial update would differ.
  const std::string before = corvane::files::readFile(root() / "workflow-stages.tsv").value();
  EXPECT_EQ(configureProgramStages(created.value()).error(),
            "GAN workflow stage shape does not match its catalogue objectives");
  EXPECT_EQ(corvane::files::readFile(root() / "workflow-stages.tsv").value(), before);
}

TEST(ProgramWorkflowsNoConfig, CreationFailure) {
  // A bare ScratchWorld replaces the fixture, and no frobbit.config is found. The names are valid,
  // so the request passes the refusals above and fails during creation, which has its own report
  // form.
  ScratchWorld world;
  EXPECT_EQ(createProgramWorkflow("gan-program-001", "accelerate-lab", "quartz"),
            "workflow-create-program: failed\nerror: frobbit.config not found near executable or working directory");
}

}  // namespace
}  // namespace frobbits::workflow
