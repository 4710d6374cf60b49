// `workflow-revise` through corvane-agent against the Pallex stand-in: the refusals in check
// order, the acceptance marker, a failed run that is never accepted, and an accepted revision's
// evidence record and new plan version. No revision file outlives a run.
#include <gtest/gtest.h>

#include "call_log.hpp"
#include "corvane/core/clock.hpp"
#include "frobbits/firms.hpp"
#include "frobbits/workflow/plan.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

const std::string kHeader = "agent-name\tstatus\twallet\tskills\ttools\treliability\tcompleted\tfailed\tcontext\n";

class WorkflowRevise : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    world_.mapProgram("pallex", (world_.standins() / "pallex").string());
    roster("vadire", "pallex,quarn,accelerate");
    InWorld in(world_);
    const auto created = frobbits::workflow::createAcceptedWorkflow(
        "development", "job-9", *frobbits::lookupFirm("ledger-and-sons"), "ledger", "ref", "hash", {"A", "B", "C"},
        "clean build");
    ASSERT_TRUE(created) << created.error();
    id_ = created->workflowId;
    auto stages = frobbits::workflow::store::readWorkflowStages().value();
    stages[0].stageState = frobbits::workflow::StageState::StageVerified;
    stages[1].stageState = frobbits::workflow::StageState::StageFailed;
    stages[1].stageFailureContext = "Tally.hs:3: not in scope";
    ASSERT_TRUE(frobbits::workflow::store::storeWorkflowStages(id_, stages).ok());
  }
  void roster(const std::string& rank, const std::string& tools) const {
    world_.write(".frobbits-evaluation/agents.tsv",
                 kHeader + "ledger\t" + rank + "\t160\tjob-selection\t" + tools + "\t91\t26\t2\tvalidation\n");
  }
  RunResult revise(const std::string& stage, const std::string& manager = "ledger") const {
    return world_.run("corvane-agent", {"workflow-revise", id_, stage, manager, "the", "build", "broke"});
  }
  std::string stage(int k) const { return id_ + "-v1-stage-" + std::to_string(k); }
  bool revisionFileLeft() const {
    for (const auto& e : fs::recursive_directory_iterator(world_.root()))
      if (e.path().filename().string().starts_with("frobbits-workflow-revision-")) return true;
    return false;
  }
  World world_;
  std::string id_;
};

TEST_F(WorkflowRevise, RefusalsInCheckOrder) {
  EXPECT_EQ(world_.run("corvane-agent", {"workflow-revise", "workflow-none", "s", "ledger", "r"}).out,
            "workflow-revise: unavailable\nerror: workflow not found: workflow-none\n");
  EXPECT_EQ(revise(stage(2), "Ledger").out, "workflow-revise: only the owning manager may revise: ledger\n");
  EXPECT_EQ(revise(stage(3)).out, "workflow-revise: stage must be failed or blocked\n");
  EXPECT_EQ(revise(stage(1)).out, "workflow-revise: stage must be failed or blocked\n");
  roster("frobbit", "accelerate");
  EXPECT_EQ(revise(stage(2)).out, "workflow-revise: firm manager must be Vadire\n");
  roster("vadire", "pallex");
  EXPECT_EQ(revise(stage(2)).out, "workflow-revise: manager lacks accelerate tool or accelerate-planner powerup\n");
  world_.write(".frobbits-evaluation/agents.tsv", kHeader);
  world_.write(".frobbits-evaluation/agents.tsv", kHeader + "wrench\tfrobbit\t1\t\t\t1\t1\t1\tc\n");
  EXPECT_EQ(revise(stage(2)).out, "workflow-revise: manager unavailable\nerror: agent not found: ledger\n");
  EXPECT_TRUE(world_.callsOf("pallex").empty());
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/operator-assessments.log"));
}

TEST_F(WorkflowRevise, OnlyTheMarkerOfACleanRunAccepts) {
  const struct {
    std::string out;
    int code;
    std::string report;
  } cases[] = {
      {"ACCELERATE-FILE: OK\n", 0, "workflow-revise: rejected\nACCELERATE-FILE: OK\n"},
      {"accelerate-file:ok\n", 0, "workflow-revise: rejected\naccelerate-file:ok\n"},
      {"", 0, "workflow-revise: rejected\n\n"},
  };
  for (const auto& c : cases) {
    world_.queueReply("pallex", c.out, c.code);
    EXPECT_EQ(revise(stage(2)).out, c.report);
  }
  world_.queueReply("pallex", "", 3, "accelerate-file: ok\n");
  const auto failed = revise(stage(2));
  EXPECT_TRUE(failed.out.starts_with("workflow-revise: rejected\npallex exited nonzero: ")) << failed.out;
  EXPECT_FALSE(world_.pathExists(".frobbits-evaluation/operator-assessments.log"));
  EXPECT_FALSE(revisionFileLeft());
  const auto calls = world_.callsOf("pallex");
  ASSERT_EQ(calls.size(), 4u);
  const auto args = tabFields(calls[0]);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "accelerate-file");
  EXPECT_TRUE(fs::path(args[1]).filename().string().starts_with("frobbits-workflow-revision-")) << args[1];
}

TEST_F(WorkflowRevise, AnAcceptedRevision) {
  world_.queueReply("pallex", "xaccelerate-file: okay\n");
  const auto r = revise(stage(2));
  EXPECT_TRUE(r.out.starts_with("workflow-revise: accepted\nworkflow: " + id_ + "\n")) << r.out;
  EXPECT_NE(r.out.find("\nplan-version: 2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(id_ + "-v2-stage-1 state=pending"), std::string::npos) << r.out;
  const auto log = world_.read(".frobbits-evaluation/operator-assessments.log");
  EXPECT_NE(log.find("record-id: workflow-replan-" + id_ + "-"), std::string::npos) << log;
  EXPECT_NE(log.find("provider: pallex/accelerate-file\nworkflow: " + id_ + "\nplan-version: 2\nreason: the build broke\n"),
            std::string::npos)
      << log;
  EXPECT_FALSE(revisionFileLeft());

  InWorld in(world_);
  std::vector<std::string> objectives;
  for (const auto& s : frobbits::workflow::store::readWorkflowStages().value())
    if (s.stagePlanVersion == 2) objectives.push_back(s.stageObjective);
  EXPECT_EQ(objectives, (std::vector<std::string>{"B; revise using compiler evidence: Tally.hs:3: not in scope", "C"}));
}

}  // namespace
}  // namespace corvane::e2e
