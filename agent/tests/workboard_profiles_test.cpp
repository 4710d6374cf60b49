/*
 * Checks how a job's terminal status changes an operator's stored profile, and that one job counts
 * at most once. The first tests call the pure steps on values in memory; the later ones go through
 * the agents and workboard files of a scratch root. There a job id leads to its row, the row to
 * its operator, and the operator to the profile that is updated, after which the row's notes
 * receive a marker. That marker links the two stores: once it is present, a later call for the
 * same job does nothing.
 */
#include "frobbits/workboard/profiles.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <thread>

#include "corvane/core/files.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::ScratchWorld;

// A success adds 2 to reliability and a failure takes 3 away, with the result held within 0 to
// 100: 99 + 2 gives 100, and 2 - 3 gives 0. Stored values outside the range, such as 150 and -5,
// come back into it. Status words match by exact letter case, so "Completed" is no outcome.
TEST(ProfileSteps, ReliabilityAndCounts) {
  const struct {
    std::int64_t reliability;
    std::string status;
    std::int64_t after, completed, failed;
  } cases[] = {
      {99, "completed", 100, 1, 0}, {100, "returned", 100, 1, 0}, {150, "done", 100, 1, 0},
      {2, "failed", 0, 0, 1},       {3, "blocked", 0, 0, 1},      {-5, "failed", 0, 0, 1},
      {50, "running", 50, 0, 0},    {50, "Completed", 50, 0, 0},  {50, "pending", 50, 0, 0},
  };
  for (const auto& c : cases) {
    const FrobbitOperator before{"ann", Rank::Frobbit, 7, {}, {}, c.reliability, 0, 0, "ctx"};
    const auto after = applyTerminalToOperator(before, c.status);
    EXPECT_EQ(after.operatorReliability, c.after) << c.status << " " << c.reliability;
    EXPECT_EQ(after.operatorCompleted, c.completed) << c.status;
    EXPECT_EQ(after.operatorFailed, c.failed) << c.status;
    EXPECT_EQ(after.operatorWallet, 7);
  }
}

// A stored count at the 64-bit limit wraps as two's complement does; it never traps.
TEST(ProfileSteps, CountsAtTheLimitWrap) {
  constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
  const FrobbitOperator full{"ann", Rank::Frobbit, 0, {}, {}, 50, top, top, ""};
  EXPECT_EQ(applyTerminalToOperator(full, "completed").operatorCompleted, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(applyTerminalToOperator(full, "blocked").operatorFailed, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(applyTerminalToOperator(full, "blocked").operatorCompleted, top);
}

// Blank notes are replaced by the marker. Other text is kept untrimmed with "; " after it, so "
// dispatched " keeps both spaces. The search for an existing marker is case-sensitive, and a match
// between other notes is enough to leave the text unchanged.
TEST(ProfileSteps, AppliedMarkerInNotes) {
  const struct {
    std::string notes, after;
  } cases[] = {
      {"", "profile-applied"},
      {"  \t", "profile-applied"},
      {" dispatched ", " dispatched ; profile-applied"},
      {"x; profile-applied; y", "x; profile-applied; y"},
      {"Profile-Applied", "Profile-Applied; profile-applied"},
  };
  for (const auto& c : cases) EXPECT_EQ(appendProfileAppliedNote(c.notes), c.after) << c.notes;
}

// The rows cover three situations: job-1 is ready to be applied, job-2 names no real operator, and
// job-3 already carries the marker. Ann starts with one completion and one failure, so a change to
// either count shows.
class ProfileForJob : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.write("frobbit.config", "runtime=r\n");
    world_.mkdir(".frobbits-evaluation");
    EXPECT_TRUE(writeOperatorProfiles({FrobbitOperator{"ann", Rank::Frobbit, 10, {}, {}, 50, 1, 1, ""},
                                       FrobbitOperator{"bob", Rank::Frobbit, 10, {}, {}, 50, 0, 0, ""}}));
    EXPECT_TRUE(writeWorkboardRows({WorkboardRow{"job-1", "completed", "", "ann", "", "", "", "loop"},
                                    WorkboardRow{"job-2", "failed", "", "unassigned", "", "", "", ""},
                                    WorkboardRow{"job-3", "done", "", "ann", "", "", "", "profile-applied"}}));
  }
  static FrobbitOperator profile(const std::string& name) { return agentByNameIO(name).value(); }
  // A missing row gives its own text, so it can't be mistaken for a row with empty notes.
  static std::string notesOf(const std::string& job) {
    for (const auto& r : readWorkboardRows().value())
      if (r.rowJobId == job) return r.rowNotes;
    return "<no row>";
  }
  ScratchWorld world_;
};

TEST_F(ProfileForJob, AppliesOnceAndMarksTheRow) {
  maybeApplyProfileForJob("job-1", "completed");
  EXPECT_EQ(profile("ann").operatorCompleted, 2);
  EXPECT_EQ(profile("ann").operatorReliability, 52);
  EXPECT_EQ(notesOf("job-1"), "loop; profile-applied");
  // The marker belongs to the job and not to the outcome, so a different status for the same job
  // is ignored too.
  maybeApplyProfileForJob("job-1", "failed");
  EXPECT_EQ(profile("ann").operatorCompleted, 2);
  EXPECT_EQ(profile("ann").operatorFailed, 1);
  EXPECT_EQ(profile("bob"), (FrobbitOperator{"bob", Rank::Frobbit, 10, {}, {}, 50, 0, 0, ""}));
}

// The marker has to be checked while the lock is held. A check made only beforehand would find
// "loop", wait, and then count the outcome again, giving 3 completions instead of 2. The pause
// lets the thread reach the lock, but a thread that starts late finds the marker and gives the
// same result.
TEST_F(ProfileForJob, AnOutcomeAppliedWhileTheBoardIsLockedIsNotAppliedAgain) {
  ASSERT_TRUE(ensureWorkboardReady());
  const auto path = world_.root() / ".frobbits-evaluation/workboard.tsv";
  std::thread apply;
  {
    // Another command holds the board, applies the same outcome and marks the row meanwhile.
    auto lock = corvane::files::FileLock::acquire(path);
    ASSERT_TRUE(lock.ok());
    apply = std::thread([] { maybeApplyProfileForJob("job-1", "completed"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(updateOperatorProfileFromTerminal("ann", "completed"));
    auto rows = parseWorkboardText(corvane::files::readFile(path).value());
    for (auto& r : rows)
      if (r.rowJobId == "job-1") r.rowNotes = appendProfileAppliedNote(r.rowNotes);
    const auto next = path.string() + ".next";
    // The temporary stream closes at the end of this statement, so the whole text is written
    // before the rename puts it in place of the board.
    std::ofstream(next) << renderWorkboardText(rows);
    std::filesystem::rename(next, path);
  }
  // Joining inside the block above could wait for ever, because the thread may need the lock that
  // the block holds.
  apply.join();
  EXPECT_EQ(profile("ann").operatorCompleted, 2);
  EXPECT_EQ(notesOf("job-1"), "loop; profile-applied");
}

TEST_F(ProfileForJob, NothingChangesWithoutATerminalStatusAnOperatorOrARow) {
  const auto agents = corvane::files::readFile(world_.root() / ".frobbits-evaluation/agents.tsv").value();
  const auto board = corvane::files::readFile(world_.root() / ".frobbits-evaluation/workboard.tsv").value();
  maybeApplyProfileForJob("job-1", "pending");
  maybeApplyProfileForJob("job-1", "Done");
  maybeApplyProfileForJob("job-2", "failed");       // "unassigned" has no profile
  maybeApplyProfileForJob("job-3", "done");         // already applied
  maybeApplyProfileForJob("no-such-job", "done");   // no row, so no operator
  EXPECT_EQ(corvane::files::readFile(world_.root() / ".frobbits-evaluation/agents.tsv").value(), agents);
  EXPECT_EQ(corvane::files::readFile(world_.root() / ".frobbits-evaluation/workboard.tsv").value(), board);
}

TEST_F(ProfileForJob, TerminalUpdateNeedsAProfileAndATerminalStatus) {
  const auto agentsPath = world_.root() / ".frobbits-evaluation/agents.tsv";
  const auto agents = corvane::files::readFile(agentsPath).value();
  applyTerminalProfileUpdate("nobody", "completed");
  applyTerminalProfileUpdate("ann", "running");
  applyTerminalProfileUpdate("ann", "Completed");
  EXPECT_EQ(corvane::files::readFile(agentsPath).value(), agents);
  // One failure from the fixture plus this one gives 2, and reliability goes from 50 to 47. No job
  // is named here, so no marker guards against a repeat.
  applyTerminalProfileUpdate("ann", "blocked");
  EXPECT_EQ(profile("ann").operatorFailed, 2);
  EXPECT_EQ(profile("ann").operatorReliability, 47);
}

TEST(ProfileFromTerminal, SeedsAnEmptyStoreAndNamesAMissingOperator) {
  ScratchWorld world;
  world.write("frobbit.config", "");
  world.mkdir(".frobbits-evaluation");
  // The lookup fails, yet the store is left holding the seeded agents, which the next read
  // expects.
  EXPECT_EQ(updateOperatorProfileFromTerminal("nobody", "done").error(), "operator profile not found: nobody");
  const auto seeded = readOperatorProfiles().value();
  EXPECT_EQ(seeded, seedAgents());
  ASSERT_TRUE(updateOperatorProfileFromTerminal("wrench", "failed"));
  const auto after = agentByNameIO("wrench").value();
  FrobbitOperator seed;
  for (const auto& s : seedAgents())
    if (s.operatorName == "wrench") seed = s;
  EXPECT_EQ(after.operatorFailed, seed.operatorFailed + 1);
  EXPECT_EQ(readOperatorProfiles().value().size(), seedAgents().size());
}

}  // namespace
}  // namespace frobbits::workboard
