/*
 * Exercises the bounty cursor gate against a state file in a scratch folder. A state file's cursor
 * decides which stage may run next, while the stage rows passed in act as a projection of it; when
 * the file cannot be used, selection falls back to the rows alone. Alignment creates a missing
 * state from the rows, then holds later stages back, and the sync calls write landings and
 * failures into the slots. Tests share the working folder and a fixed clock, so a world with a
 * config file must exist before a state path can be resolved.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "accelerator/json_print.hpp"
#include "accelerator/state_file.hpp"
#include "corvane/core/clock.hpp"
#include "corvane/core/files.hpp"
#include "frobbits/zuriduraza/runtime.hpp"
#include "scratch_world.hpp"

namespace frobbits::zuriduraza {
namespace {

using frobbits::testing::ScratchWorld;
using workflow::StageState;
using workflow::WorkflowStage;

// The source id b1 matches the path BountyWorld resolves, so workflow and state file belong
// together. Passing another kind is how the tests reach the branches that ignore the state file.
workflow::AccelerateWorkflow bountyWorkflow(const std::string& manager, const std::string& kind = "bounty") {
  workflow::AccelerateWorkflow w;
  w.workflowSourceKind = kind;
  w.workflowSourceId = "b1";
  w.workflowManager = manager;
  return w;
}

// Id and objective derive from the order: order 2 gives st-2 and "objective 2". Tests later look
// for these texts in the slots to see which row a slot was filled from.
WorkflowStage stage(std::int64_t order, StageState state, const std::string& op = "") {
  WorkflowStage s;
  s.stageId = "st-" + std::to_string(order);
  s.stageOrder = order;
  s.stageObjective = "objective " + std::to_string(order);
  s.stageState = state;
  s.stageAssignedOperator = op;
  s.stageUpdatedAt = "U";
  return s;
}

// Scratch folder with a config file and a stopped clock, but no state file until save or an
// alignment writes one. Tests rely on that gap to reach the missing-state branches first.
struct BountyWorld {
  ScratchWorld world;
  BountyWorld() {
    world.write("frobbit.config", "runtime=r\n");
    corvane::clock::setFixedTime(1735722307);  // 2025-01-01T09:05:07Z
  }
  // The fixed time is set through a free function and outlives this object, so it is cleared here;
  // otherwise later tests in the same process would still see the stopped clock.
  ~BountyWorld() { corvane::clock::setFixedTime(std::nullopt); }
  // Dereferencing relies on the config file written by the constructor; without it the lookup
  // yields an error instead of a path.
  std::string path() const { return *bountyAcceleratorPath("b1"); }
  accelerator::State state() const { return *accelerator::readStateFile(path()); }
  // Creation time is the marker "T" rather than a real time, so a test can tell whether a later
  // sync kept the stored value or stamped a new one. The cursor is set after makeState so that it
  // can take values outside the slots, such as -1.
  void save(std::int64_t cursor, std::vector<std::string> agents = {"a1", "a2"}, std::int64_t slots = 3) const {
    accelerator::State s = accelerator::makeState("T", "nvidia", "frobbits", "b1", agents, slots, "");
    s.stateCursorSlot = cursor;
    accelerator::saveState(path(), s);
  }
};

TEST(CursorGate, Table) {
  ScratchWorld none;
  const std::vector<WorkflowStage> plain = {stage(1, StageState::StagePending), stage(2, StageState::StageAvailable)};
  // The kind is matched exactly, so "Bounty" with a capital counts as a non-bounty workflow. These
  // kinds take the available stage 2 past the pending stage 1 and report n/a.
  for (const char* kind : {"development", "workboard-program", "Bounty"}) {
    auto [chosen, line] = nextAuthoritativeStage(bountyWorkflow("m", kind), plain);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->stageOrder, 2);
    EXPECT_EQ(line, "accelerator-authority: n/a");
  }
  BountyWorld b;
  const std::vector<WorkflowStage> fallback = {stage(3, StageState::StageAvailable), stage(2, StageState::StageAvailable)};
  // Nothing has been saved yet, so the rows decide. Order 3 is listed first but 2 is chosen, which
  // shows that the lowest order wins and not the position in the list.
  auto [fb, fbLine] = nextAuthoritativeStage(bountyWorkflow("m"), fallback);
  EXPECT_EQ(fb->stageOrder, 2);
  EXPECT_EQ(fbLine, "accelerator-authority: missing; TSV next-available");

  b.save(2);
  // With the cursor at 2, a pending row at 2 is still chosen, and its state is left out of the
  // line, whereas Running and Assigned are named. Verified and superseded rows at 2 do not count
  // as a stage at the cursor: a verified 2 with an available 1 falls back to stage 1, and with
  // nothing available no stage is returned.
  const struct {
    std::vector<WorkflowStage> stages;
    std::optional<std::int64_t> order;
    std::optional<StageState> state;
    std::string line;
  } cases[] = {
      {{stage(2, StageState::StagePending)}, 2, StageState::StagePending, "accelerator-authority: cursor-slot=2"},
      {{stage(2, StageState::StageRunning)}, 2, StageState::StageRunning,
       "accelerator-authority: cursor-slot=2 state=StageRunning"},
      {{stage(2, StageState::StageAssigned), stage(2, StageState::StageAvailable)}, 2, StageState::StageAssigned,
       "accelerator-authority: cursor-slot=2 state=StageAssigned"},
      {{stage(2, StageState::StageVerified), stage(1, StageState::StageAvailable)}, 1, StageState::StageAvailable,
       "accelerator-authority: no stage at cursor 2"},
      {{stage(2, StageState::StageSuperseded), stage(2, StageState::StagePending)}, 2, StageState::StagePending,
       "accelerator-authority: cursor-slot=2"},
      {{stage(1, StageState::StageVerified), stage(2, StageState::StageVerified)}, std::nullopt, std::nullopt,
       "accelerator-authority: no stage at cursor 2"},
  };
  for (const auto& c : cases) {
    auto [chosen, line] = nextAuthoritativeStage(bountyWorkflow("m"), c.stages);
    EXPECT_EQ(line, c.line);
    // Must stop the test on a mismatch, because the block below dereferences the expected order
    // and state, which are set or empty together.
    ASSERT_EQ(chosen.has_value(), c.order.has_value()) << c.line;
    if (chosen) {
      EXPECT_EQ(chosen->stageOrder, *c.order);
      EXPECT_EQ(chosen->stageState, *c.state);
    }
  }
  // A negative cursor is neither clamped nor rejected; it is reported as stored, and the empty
  // list gives no stage to fall back to.
  b.save(-1);
  EXPECT_EQ(nextAuthoritativeStage(bountyWorkflow("m"), {}).second, "accelerator-authority: no stage at cursor -1");
}

TEST(CursorGate, ConstrainStage) {
  // The cursor is 2 throughout. Orders 1 and 2 keep their state, so an earlier stage still running
  // is left alone. At order 3 the Available, Assigned, Running and Landed states drop to Pending,
  // while Verified, Blocked, Failed and Superseded stay, since resetting them would lose an
  // outcome already recorded.
  const struct {
    std::int64_t order;
    StageState in, out;
  } cases[] = {
      {2, StageState::StageAvailable, StageState::StageAvailable}, {1, StageState::StageRunning, StageState::StageRunning},
      {3, StageState::StageLanded, StageState::StagePending},      {3, StageState::StageAvailable, StageState::StagePending},
      {3, StageState::StageAssigned, StageState::StagePending},    {3, StageState::StageRunning, StageState::StagePending},
      {3, StageState::StageVerified, StageState::StageVerified},   {3, StageState::StageBlocked, StageState::StageBlocked},
      {3, StageState::StageFailed, StageState::StageFailed},       {3, StageState::StageSuperseded, StageState::StageSuperseded},
      {3, StageState::StagePending, StageState::StagePending},
  };
  for (const auto& c : cases) {
    const WorkflowStage in = stage(c.order, c.in, "op");
    // Copying the input and changing just the state makes the comparison also catch a lost
    // operator, objective or update time.
    WorkflowStage expected = in;
    expected.stageState = c.out;
    EXPECT_EQ(constrainStage(2, in), expected);
  }
}

TEST(Rehydration, SingleManagerFirm) {
  BountyWorld b;
  const std::vector<WorkflowStage> stages = {stage(1, StageState::StageVerified), stage(2, StageState::StageVerified),
                                             stage(3, StageState::StageAvailable), stage(4, StageState::StageAvailable)};
  // No state file exists yet, so this call builds one from the rows. Stages 1 and 2 are verified,
  // which puts the cursor at 3, and each of the four rows gets a slot.
  auto [aligned, text] = alignStagesToAcceleratorAuthority(bountyWorkflow("arbiter"), stages);
  EXPECT_EQ(text, "accelerator-authority: active\npath: " + b.path() +
                      "\ncursor-slot: 3\nagents: arbiter\ngate: only stageOrder == cursor may run; later stages held "
                      "pending\nstage-ledger: projection (land/assign/spend)\npath-collisions: none\n");
  // Both rows came in as Available. Stage 3 sits at the cursor and stays runnable; stage 4 lies
  // beyond it and is returned as Pending.
  EXPECT_EQ(aligned[2].stageState, StageState::StageAvailable);
  EXPECT_EQ(aligned[3].stageState, StageState::StagePending);
  const accelerator::State s = b.state();
  ASSERT_EQ(s.stateSlots.size(), 4u);
  EXPECT_EQ(s.stateSlots[0].slotStatus, "complete");
  EXPECT_EQ(s.stateSlots[1].slotStatus, "complete");
  EXPECT_EQ(s.stateSlots[2].slotStatus, "open");
  EXPECT_EQ(s.stateSlots[3].slotObjective, "objective 4");
  // The new state takes its creation time from the stopped clock, which is why the exact text can
  // be compared.
  EXPECT_EQ(s.stateCreatedAt, "2025-01-01T09:05:07Z");
  // A verified row has no patch of its own to store, so the slot's accepted record is filled with
  // a note naming the stage order and the patch text "rehydrate".
  const auto& accepted = s.stateSlots[1].slotAgents.at(0).second.cellAccepted;
  EXPECT_EQ(accelerator::renderJsonIndent(0, accepted).find("\"note\": \"tsv stageOrder 2 was verified\""),
            accelerator::renderJsonIndent(0, accepted).rfind("\"note\""));
  EXPECT_NE(accelerator::textForm(accepted).find("(\"patch\",JString \"rehydrate\")"), std::string::npos);

  // A second alignment writes nothing and gives the same block.
  const std::string before = *corvane::files::readFile(b.path());
  EXPECT_EQ(alignStagesToAcceleratorAuthority(bountyWorkflow("arbiter"), stages).second, text);
  EXPECT_EQ(*corvane::files::readFile(b.path()), before);
}

TEST(Rehydration, FirmWithAMemberAndOddLedgers) {
  {
    BountyWorld b;
    const std::vector<WorkflowStage> stages = {stage(1, StageState::StageVerified), stage(2, StageState::StageVerified),
                                               stage(3, StageState::StageAvailable)};
    // The manager quartz brings in the second track, solder, so each slot now holds two cells.
    const std::string text = alignStagesToAcceleratorAuthority(bountyWorkflow("quartz"), stages).second;
    EXPECT_NE(text.find("agents: quartz, solder\n"), std::string::npos);
    const auto s = b.state();
    // The rows say a stage was verified but not by each track. The manager's cell counts as the
    // landing, and the other cell, at index 1, gets an accepted record saying it was skipped, so
    // that no track is left waiting in a finished slot.
    for (int i = 0; i < 2; ++i) {
      EXPECT_NE(accelerator::textForm(s.stateSlots[i].slotAgents.at(1).second.cellAccepted)
                    .find("skipped after firm land by quartz"),
                std::string::npos);
    }
  }
  // The cursor is the first order not verified. Orders 1, 2 and 4 verified with 3 pending give
  // cursor 3, not 5; all four verified give 5, one past the last slot. An empty list, or a lone
  // superseded stage, still yields one slot with the cursor at 1.
  const struct {
    std::vector<WorkflowStage> stages;
    std::int64_t cursor;
    std::size_t slots;
  } cases[] = {
      {{stage(1, StageState::StageVerified), stage(2, StageState::StageVerified), stage(3, StageState::StagePending),
        stage(4, StageState::StageVerified)},
       3, 4},
      {{stage(1, StageState::StageVerified), stage(2, StageState::StageVerified), stage(3, StageState::StageVerified),
        stage(4, StageState::StageVerified)},
       5, 4},
      {{}, 1, 1},
      {{stage(1, StageState::StageSuperseded)}, 1, 1},
  };
  for (const auto& c : cases) {
    // A fresh world for each case, because a state file left by the previous one would be reused
    // instead of being rebuilt from the new rows.
    BountyWorld b;
    const std::string text = alignStagesToAcceleratorAuthority(bountyWorkflow("arbiter"), c.stages).second;
    EXPECT_NE(text.find("cursor-slot: " + std::to_string(c.cursor) + "\n"), std::string::npos) << text;
    const auto s = b.state();
    ASSERT_EQ(s.stateSlots.size(), c.slots);
    // With no usable row the single slot gets a default objective; the superseded row's own
    // "objective 1" is not carried over.
    if (c.stages.size() < 2) {
      EXPECT_EQ(s.stateSlots[0].slotObjective, "complete bounded implementation");
    }
    // Stage 4 was verified ahead of the gap at 3. Its slot keeps the accepted record but stays
    // open, since the cursor has not passed it.
    if (c.cursor == 3) {
      EXPECT_EQ(s.stateSlots[3].slotStatus, "open");
      EXPECT_FALSE(s.stateSlots[3].slotAgents.at(0).second.cellAccepted.isNull());
    }
  }
}

TEST(Rehydration, FallbacksAndCollisions) {
  ScratchWorld none;
  const std::vector<WorkflowStage> stages = {stage(5, StageState::StageAvailable)};
  // The rows come back unchanged, and the state path is not needed, so this works without a config
  // file.
  EXPECT_EQ(alignStagesToAcceleratorAuthority(bountyWorkflow("m", "development"), stages),
            std::make_pair(stages, std::string("accelerator-authority: n/a (non-bounty)")));
  EXPECT_EQ(alignStagesToAcceleratorAuthority(bountyWorkflow("m"), stages).second,
            "accelerator-authority: missing (frobbit.config not found near executable or working directory); TSV "
            "projection used without cursor gate");
  // The failed lookup must not leave a half-made folder behind.
  EXPECT_FALSE(corvane::files::pathExists(".frobbits-evaluation"));

  BountyWorld b;
  // A truncated file is treated like a missing one for gating, but it is not rebuilt: the check
  // below wants the same single brace, so damaged state stays on disk for a person to look at.
  b.world.write(".frobbits-evaluation/accelerators/nvidia/frobbits/b1.json", "{");
  EXPECT_EQ(alignStagesToAcceleratorAuthority(bountyWorkflow("m"), stages),
            std::make_pair(stages, std::string("accelerator-authority: missing (invalid json); TSV projection used "
                                               "without cursor gate")));
  EXPECT_EQ(*corvane::files::readFile(b.path()), "{");

  // Both agents claim src/ in slot 1, which must show up as a collision line naming the slot, the
  // path and both owners.
  accelerator::State s = accelerator::makeState("T", "nvidia", "frobbits", "b1", {"a", "b"}, 1, "");
  for (auto& entry : s.stateSlots[0].slotAgents) entry.second.cellOwnedPaths = {"src/"};
  accelerator::saveState(b.path(), s);
  const std::string text = alignStagesToAcceleratorAuthority(bountyWorkflow("m"), stages).second;
  EXPECT_EQ(text.substr(text.find("path-collisions")), "path-collisions:\n  slot 1: src/ -> a, b\n\n");
}

TEST(StageSync, VerifiedAndFailed) {
  BountyWorld b;
  const auto w = bountyWorkflow("m");
  // A sync never creates the state, unlike an alignment. The two checks that follow make sure that
  // not even the lock file or its folder appears when there is nothing to update.
  EXPECT_EQ(syncVerifiedStage(w, stage(1, StageState::StageVerified, "A")),
            "accelerator-sync: missing accelerator state: " + b.path());
  EXPECT_FALSE(corvane::files::pathExists(b.path() + ".lock"));
  EXPECT_FALSE(corvane::files::pathExists(".frobbits-evaluation/accelerators"));

  b.save(1, {"A", "B"}, 3);
  const std::string before = b.state().stateUpdatedAt;
  // Slot 2 lands while the cursor is at 1: the landing is recorded, but the cursor does not move.
  EXPECT_EQ(syncVerifiedStage(w, stage(2, StageState::StageVerified, "A")),
            "accelerator-sync: ok\nauthority: accelerator-cursor\npath: " + b.path() +
                "\nslot: 2\nagent: A\nagents: A, B\nadvanced: no\ncursor: 1\n");
  // One landing by A is enough to advance although B has not landed. The cursor goes from 1 to 2
  // and stops there, even though slot 2 already holds A's landing.
  EXPECT_EQ(syncVerifiedStage(w, stage(1, StageState::StageVerified, "A")),
            "accelerator-sync: ok\nauthority: accelerator-cursor\npath: " + b.path() +
                "\nslot: 1\nagent: A\nagents: A, B\nadvanced: yes\ncursor: 2\n");
  EXPECT_EQ(b.state().stateSlots[1].slotStatus, "open");  // landed ahead, passed later
  // The stage names no operator, so the failure is booked on the workflow's manager m. As m is not
  // among the stored agents, it is appended after A and B.
  EXPECT_EQ(syncFailedStage(w, stage(3, StageState::StageFailed, ""), "boom"),
            "accelerator-sync: attempt-recorded\npath: " + b.path() + "\nslot: 3");
  (void)syncFailedStage(w, stage(3, StageState::StageFailed, ""), "bang");
  const auto s = b.state();
  EXPECT_EQ(s.stateAgents, (std::vector<std::string>{"A", "B", "m"}));
  const auto& cell = s.stateSlots[2].slotAgents.back();
  EXPECT_EQ(cell.first, "m");
  // Failures accumulate: "boom" and "bang" are two attempts in the same cell, and neither fills
  // the accepted record.
  ASSERT_EQ(cell.second.cellAttempts.size(), 2u);
  EXPECT_TRUE(cell.second.cellAccepted.isNull());
  EXPECT_EQ(s.stateCreatedAt, "T");
  EXPECT_EQ(s.stateUpdatedAt, before);

  EXPECT_EQ(syncVerifiedStage(bountyWorkflow("m", "Bounty"), stage(1, StageState::StageVerified)),
            "accelerator-sync: skip (not a bounty workflow)");
  // Valid JSON of the wrong shape gets its own message, and the file is left as it was.
  b.world.write(".frobbits-evaluation/accelerators/nvidia/frobbits/b1.json", "[]");
  EXPECT_EQ(syncFailedStage(w, stage(1, StageState::StageFailed), "x"), "accelerator-sync: accelerator is not an object");
  EXPECT_EQ(*corvane::files::readFile(b.path()), "[]");
}

// Two processes recording failures of one bounty at once both keep their record.
TEST(StageSync, ConcurrentFailuresKeepBothRecords) {
  BountyWorld b;
  b.save(1, {"A"}, 2);
  constexpr int kEach = 20;
  // The state is saved before the fork, so both processes start from the same file and share
  // nothing but the disk.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  const auto w = bountyWorkflow("m");
  // The child fails slot 1 and the parent slot 2. Different slots in one file mean that an update
  // built on an outdated read would silently drop the other side's attempts.
  const WorkflowStage mine = stage(child == 0 ? 1 : 2, StageState::StageFailed, "A");
  for (int i = 0; i < kEach; ++i) (void)syncFailedStage(w, mine, "r");
  // Leaves at once, without running the inherited destructors or going on with the remaining tests
  // in the child.
  if (child == 0) ::_exit(0);
  // The child must have ended before the state is read, or its last attempts could be missing from
  // the count.
  int status = 0;
  ::waitpid(child, &status, 0);
  const auto s = b.state();
  // Each side made 20 calls, so a lower count in either slot means that one process overwrote the
  // other's record.
  EXPECT_EQ(s.stateSlots[0].slotAgents[0].second.cellAttempts.size(), static_cast<std::size_t>(kEach));
  EXPECT_EQ(s.stateSlots[1].slotAgents[0].second.cellAttempts.size(), static_cast<std::size_t>(kEach));
}

}  // namespace
}  // namespace frobbits::zuriduraza
