// The institution scheduler on fixed lane reports: the rotation, its reports and refusals.
#include <gtest/gtest.h>

#include "frobbits/institution.hpp"
#include "frobbits/evolution.hpp"
#include "frobbits/workflow/store/current.hpp"
#include "scratch_world.hpp"

namespace frobbits::institution {
namespace {

// The instant every evaluation world below starts at. The expected reports repeat it as plain
// text, and the session id is the same instant in compact form, 20250307T141500Z, so a change here
// breaks those texts.
constexpr const char* kAt = "2025-03-07T14:15:00Z";

struct FakeLanes {
  std::vector<std::string> ran;
  InstitutionServices services() {
    // The callbacks are matched by position: continue a workflow, academy, production, scrapheap,
    // session report. The session report logs nothing, so asking for status leaves ran unchanged.
    return InstitutionServices{
        [this](const std::string& id) { ran.push_back("continue " + id); return std::string("workflow-continue: ok\n"); },
        [this] { ran.push_back("academy"); return std::string("academy-auto: idle; no currently eligible progression trial"); },
        [this](std::string_view n) { ran.push_back("production " + std::string(n)); return std::string("evolution-step: ok\n"); },
        [this] { ran.push_back("scrapheap"); return std::string("scrapheap-auto: idle; no graduated Vadire is available"); },
        [] { return std::string("evolution-session: none\n"); }};
  }
};

// Builds the state block as the routes print it, with one closing newline. Where a route puts a
// blank line after the block, the caller adds it. The default stamp has to stay equal to kAt.
std::string block(const char* status, const char* next, int cycles, const char* last, const char* stamp = "2025-03-07T14:15:00Z") {
  return std::string("status: ") + status + "\nnext-lane: " + next + "\ncycles: " + std::to_string(cycles) +
         "\nlast-action: " + last + "\nupdated: " + stamp + "\n";
}

// The cursor is a plain counter that can be negative, and the lane is its remainder by four,
// rounded towards minus infinity. The C++ remainder of -1 by 4 is -1, which names no lane; the
// floor form gives 3, the scrapheap.
TEST(InstitutionScheduler, LaneOfTheCursorIsTheFloorModulus) {
  // The extremes must not overflow on the way: INT64_MIN is divisible by 4 and gives lane 0, while
  // INT64_MAX is one below a multiple of 4 and gives lane 3.
  const std::pair<std::int64_t, std::string_view> cases[] = {
      {0, "development"}, {1, "academy"}, {4, "development"}, {5, "academy"}, {-1, "scrapheap"}, {-4, "development"},
      {INT64_MIN, "development"}, {INT64_MAX, "scrapheap"}};
  for (const auto& [cursor, lane] : cases) EXPECT_EQ(laneOf(cursor), lane) << cursor;
}

TEST(InstitutionScheduler, StartOpensTheSessionOrRetainsTheActiveOne) {
  // Zero, a negative number, a word and a trailing space are refused. A leading space is accepted,
  // as " 40" shows below.
  for (const char* arg : {"0", "-4", "abc", "5 "}) {
    testing::EvaluationWorld world(kAt);
    EXPECT_EQ(institutionStartRoute(arg), "institution-start expects a positive provider-call allocation");
    // The argument is checked before anything is written, so a refused start does not even create
    // the evaluation folder.
    EXPECT_FALSE(std::filesystem::exists(world.evaluationRoot()));
  }
  testing::EvaluationWorld world(kAt);
  EXPECT_EQ(institutionStartRoute(" 40"),
            "institution-start: ok\n" + block("active", "development", 0, "started") +
                "\nevolution-session: ok\nsession-id: 20250307T141500Z\nstatus: active\nallocated-provider-calls: 40\n"
                "used-provider-calls: 0\nremaining-provider-calls: 40\njobs: 0\nbatches: 0\nupdated: 20250307T141500Z\n\n");
  FakeLanes lanes;
  // One step moves the cursor to 1, so the second start has something to reset. It puts the state
  // back to development with 0 cycles but keeps the session that is already open.
  ASSERT_TRUE(institutionStepRoute(lanes.services()).starts_with("institution-step: ok\n"));
  EXPECT_EQ(institutionStartRoute("7"), "institution-start: ok\n" + block("active", "development", 0, "started") +
                                            "\nevolution-session: retained\nnote: active session already exists: "
                                            "20250307T141500Z\n");
  // The second allocation of 7 is neither added to the first nor put in its place.
  EXPECT_EQ((*evolution::readEvolutionSession())->evolutionAllocatedCalls, 40);
}

TEST(InstitutionScheduler, FourStepsTurnOnceThroughTheLanes) {
  testing::EvaluationWorld world(kAt);
  FakeLanes lanes;
  // Without a state row the step stops before any lane runs. Reading the state still creates the
  // ledger, with its header and nothing else.
  EXPECT_EQ(institutionStepRoute(lanes.services()),
            "institution-step: not started; run institution-start <provider-calls>");
  EXPECT_EQ(world.evaluationFile("institution-state.tsv"), "status\tcursor\tcycles\tlast-action\tupdated\n");
  ASSERT_TRUE(startInstitution());
  // With no workflow to continue, the development lane answers by itself and calls no service,
  // which is why it leaves no entry in ran below.
  EXPECT_EQ(institutionStepRoute(lanes.services()),
            "institution-step: ok\nlane: development\ninstitution-development: idle; no active delegated development "
            "workflow\n" + block("active", "academy", 1, "development") + "\n");
  EXPECT_EQ(institutionStepRoute(lanes.services()),
            "institution-step: ok\nlane: academy\nacademy-auto: idle; no currently eligible progression trial\n" +
                block("active", "production", 2, "academy") + "\n");
  // The production reply ends in its own newline and the route adds another, hence the blank line
  // before the block. The academy reply has no newline at its end and gets none.
  EXPECT_EQ(institutionStepRoute(lanes.services()),
            "institution-step: ok\nlane: production\nevolution-step: ok\n\n" + block("active", "scrapheap", 3, "production") + "\n");
  (void)institutionStepRoute(lanes.services());
  // Three entries for four steps, since development was idle. The production lane is handed the
  // text 6.
  EXPECT_EQ(lanes.ran, (std::vector<std::string>{"academy", "production 6", "scrapheap"}));
  // The stored cursor is 4, not 0: it keeps counting, and only the choice of lane takes the
  // remainder.
  EXPECT_EQ(**readInstitutionState(), (InstitutionState{"active", 4, 4, "scrapheap", "2025-03-07T14:15:00Z"}));
}

// A step runs the lane first and moves the cursor afterwards. If the move fails, the work is
// already done and the same lane comes up again, so one turn of the rotation can run a lane twice.
TEST(InstitutionScheduler, AFailedAdvanceKeepsTheCursorSoTheLaneRunsAgain) {
  testing::EvaluationWorld world(kAt);
  ASSERT_TRUE(startInstitution());
  ASSERT_TRUE(advanceInstitution("development"));  // the academy lane is next
  const std::string header = "status\tcursor\tcycles\tlast-action\tupdated\n";
  FakeLanes lanes;
  auto services = lanes.services();
  // True for the first call only, so the second step finds its row intact and can advance.
  bool breakState = true;
  services.academyStep = [&] {
    lanes.ran.push_back("academy");
    // The state row goes while the lane works, so the advance finds nothing to move.
    if (breakState) world.write(".frobbits-evaluation/institution-state.tsv", header);
    breakState = false;
    return std::string("academy-auto: idle; no currently eligible progression trial");
  };
  // The lane's reply is kept, and the error takes the place of the state block. The first line
  // still reads ok.
  EXPECT_EQ(institutionStepRoute(services),
            "institution-step: ok\nlane: academy\nacademy-auto: idle; no currently eligible progression trial\n"
            "state: failed\nerror: institution has not been started\n");
  // Puts back the row as it stood before the failed step: cursor 1, so the academy is due again.
  world.write(".frobbits-evaluation/institution-state.tsv", header + "active\t1\t1\tdevelopment\tu\n");
  EXPECT_NE(institutionStepRoute(services).find("lane: academy\n"), std::string::npos);
  EXPECT_EQ(lanes.ran, (std::vector<std::string>{"academy", "academy"}));
}

TEST(InstitutionScheduler, StoredCursorPicksTheLane) {
  // Cursor 5 leaves remainder 1, the academy, and -1 leaves 3, the scrapheap. The lane comes from
  // the stored cursor alone; the row's last action, x, names no lane and does not matter.
  const std::pair<const char*, const char*> cases[] = {{"5", "lane: academy\n"}, {"-1", "lane: scrapheap\n"}};
  for (const auto& [cursor, lane] : cases) {
    testing::EvaluationWorld world(kAt);
    world.write(".frobbits-evaluation/institution-state.tsv",
                "status\tcursor\tcycles\tlast-action\tupdated\nactive\t" + std::string(cursor) + "\t0\tx\tu\n");
    FakeLanes lanes;
    EXPECT_NE(institutionStepRoute(lanes.services()).find(lane), std::string::npos) << cursor;
  }
}

TEST(InstitutionScheduler, StoppedRunsNothing) {
  testing::EvaluationWorld world(kAt);
  EXPECT_EQ(institutionStopRoute(), "institution-stop: failed\nerror: institution has not been started");
  ASSERT_TRUE(startInstitution());
  EXPECT_EQ(institutionStopRoute(), "institution-stop: ok\n" + block("stopped", "development", 0, "started"));
  // Moves the clock one minute on. A second stop succeeds and changes the stamp alone.
  testing::EvaluationWorld::at("2025-03-07T14:16:00Z");
  EXPECT_EQ(institutionStopRoute(),
            "institution-stop: ok\n" + block("stopped", "development", 0, "started", "2025-03-07T14:16:00Z"));
  FakeLanes lanes;
  // Kept to show that steps on a stopped institution write nothing, not even a new stamp.
  const std::string stopped = world.evaluationFile("institution-state.tsv");
  // The run does not end early when a step is refused: it asks three times, prints three refusals
  // and counts three cycles.
  EXPECT_EQ(institutionRunRoute("3", lanes.services()),
            "institution-run: completed 3 persisted cycles\ninstitution-step: institution is stopped\n"
            "institution-step: institution is stopped\ninstitution-step: institution is stopped\n");
  EXPECT_TRUE(lanes.ran.empty());
  EXPECT_EQ(world.evaluationFile("institution-state.tsv"), stopped);
  for (const char* arg : {"0", "x", "2 "})
    EXPECT_EQ(institutionRunRoute(arg, lanes.services()), "institution-run expects a positive cycle count");
}

TEST(InstitutionScheduler, DevelopmentLaneContinuesTheLongestWaitingWorkflow) {
  testing::EvaluationWorld world(kAt);
  // Makes a workflow with just the four fields the lane's choice is tested on; the others keep
  // their defaults.
  const auto wf = [](std::string id, std::string kind, workflow::WorkflowState state, std::string updated) {
    workflow::AccelerateWorkflow w;
    w.workflowId = std::move(id);
    w.workflowSourceKind = std::move(kind);
    w.workflowState = state;
    w.workflowUpdatedAt = std::move(updated);
    return w;
  };
  using S = workflow::WorkflowState;
  // The two oldest rows are ruled out, one as completed and one as a bounty. Of the other two, the
  // pending one has waited since 1 March and the running one since 2 March, so "earlier" wins
  // although it is stored last.
  for (const auto& w : {wf("done-old", "development", S::WorkflowCompleted, "2025-01-01T00:00:00Z"),
                        wf("bounty-old", "bounty", S::WorkflowRunning, "2025-01-01T00:00:00Z"),
                        wf("later", "development", S::WorkflowRunning, "2025-03-02T00:00:00Z"),
                        wf("earlier", "development", S::WorkflowPending, "2025-03-01T00:00:00Z")})
    ASSERT_TRUE(workflow::store::storeWorkflow(w));
  FakeLanes lanes;
  EXPECT_EQ(runDevelopmentLane(lanes.services()), "workflow-continue: ok\n");
  EXPECT_EQ(lanes.ran, (std::vector<std::string>{"continue earlier"}));
  ASSERT_TRUE(startInstitution());
  // The count is 2, the running and the pending development workflow. The lane was called directly
  // above, so the cursor has not moved and cycles is still 0.
  EXPECT_EQ(institutionStatusRoute(lanes.services()),
            "institution-status: ok\n" + block("active", "development", 0, "started") +
                "\nactive-development-workflows: 2\nevolution-session: none\n\n");
}

TEST(InstitutionScheduler, UnreadableWorkflowStoreStillMovesTheCursor) {
  testing::EvaluationWorld world(kAt);
  FakeLanes lanes;
  EXPECT_EQ(institutionStatusRoute(lanes.services()), "institution-status: not-started");
  ASSERT_TRUE(startInstitution());
  // A folder where the workflow store belongs.
  std::filesystem::remove(world.evaluationRoot() / "workflows.tsv");
  // The remove before this clears a file that may already stand there, since a folder cannot be
  // made over it. Reading the store then fails.
  std::filesystem::create_directories(world.evaluationRoot() / "workflows.tsv");
  const auto step = institutionStepRoute(lanes.services());
  // The wording of the error is left open, so only the text before and after it is compared.
  EXPECT_TRUE(step.starts_with("institution-step: ok\nlane: development\ninstitution-development: unavailable\nerror: "))
      << step;
  // The cursor moves on to the academy although development could not work, so one broken store
  // does not hold up the other lanes.
  EXPECT_TRUE(step.ends_with(block("active", "academy", 1, "development") + "\n")) << step;
  const auto status = institutionStatusRoute(lanes.services());
  // The status report shows an unreadable store as zero workflows and still prints the session
  // part.
  EXPECT_NE(status.find("active-development-workflows: 0\nevolution-session: none\n"), std::string::npos) << status;
}

}  // namespace
}  // namespace frobbits::institution
