#include "frobbits/workflow/revise.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "corvane/core/files.hpp"
#include "frobbits/catalog.hpp"

namespace frobbits::workflow {
namespace {

using Texts = std::vector<std::string>;

WorkflowStage stage(const std::string& id, std::int64_t order, StageState state, const std::string& objective,
                    const std::string& failure = "") {
  WorkflowStage s;
  s.stageWorkflowId = "w";
  s.stageId = id;
  s.stageOrder = order;
  s.stageState = state;
  s.stageObjective = objective;
  s.stageFailureContext = failure;
  return s;
}

TEST(RevisionObjectives, Table) {
  using S = StageState;
  const auto failed = stage("s2", 2, S::StageFailed, "B", "C");
  const struct {
    const char* name;
    std::vector<WorkflowStage> stages;
    WorkflowStage target;
    Texts objectives;
  } cases[] = {
      {"verified, failed with context, pending",
       {stage("s1", 1, S::StageVerified, "A"), failed, stage("s3", 3, S::StagePending, "D")}, failed,
       {"B; revise using compiler evidence: C", "D"}},
      {"no failure context", {stage("s2", 2, S::StageBlocked, "B")}, stage("s2", 2, S::StageBlocked, "B"), {"B"}},
      {"an earlier unverified stage is dropped", {stage("s0", 1, S::StagePending, "Z"), failed}, failed,
       {"B; revise using compiler evidence: C"}},
      {"equal order: superseded dropped, unverified kept in ledger order",
       {stage("s3", 3, S::StagePending, "late"), stage("old", 2, S::StageSuperseded, "gone"),
        stage("peer", 2, S::StageLanded, "P"), failed},
       failed, {"P", "B; revise using compiler evidence: C", "late"}},
  };
  for (const auto& c : cases) EXPECT_EQ(revisionObjectives(c.stages, c.target), c.objectives) << c.name;
}

TEST(RevisionBounty, CatalogueOrBuilt) {
  AccelerateWorkflow w;
  w.workflowSourceKind = "development";
  w.workflowSourceId = "job-4";
  const auto built = revisionBounty(w);
  EXPECT_EQ(built.bountyId, "job-4");
  EXPECT_EQ(built.bountyPrompt, "Revise failed stages for development:job-4");
  EXPECT_EQ(built.bountyAcceptance, "every replacement stage has a bounded verification condition");
  EXPECT_EQ(built.bountySkills, (Texts{"haskell", "implementation", "accelerate"}));
  const VadireBounty& known = vadireBounties().front();
  w.workflowSourceKind = "bounty";
  w.workflowSourceId = known.bountyId;
  EXPECT_EQ(revisionBounty(w).bountyPrompt, known.bountyPrompt);
}

TEST(RevisionFile, HoldsTheTextOnlyForTheCall) {
  std::string seenPath;
  const std::string result = withRevisionFile("plan text", [&](const std::string& path) {
    seenPath = path;
    return corvane::files::readFile(path).valueOr("<none>");
  });
  EXPECT_EQ(result, "plan text");
  EXPECT_TRUE(std::filesystem::path(seenPath).filename().string().starts_with("frobbits-workflow-revision-"));
  EXPECT_FALSE(std::filesystem::exists(seenPath));
  EXPECT_THROW(withRevisionFile("x", [&](const std::string& path) -> std::string {
                 seenPath = path;
                 throw std::runtime_error("stopped");
               }),
               std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(seenPath));
}

}  // namespace
}  // namespace frobbits::workflow
