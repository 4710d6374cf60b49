#include "frobbits/workboard/profiles.hpp"

#include <gtest/gtest.h>

#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "frobbits/workboard/profiles2.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

TEST(WorkboardProfiles, ReliabilityAndCountSteps) {
  const struct {
    std::int64_t reliability;
    const char* status;
    std::int64_t after, completed, failed;
  } cases[] = {
      {99, "completed", 100, 1, 0}, {100, "returned", 100, 1, 0}, {150, "done", 100, 1, 0}, {2, "failed", 0, 0, 1},
      {3, "blocked", 0, 0, 1},      {-4, "failed", 0, 0, 1},      {50, "running", 50, 0, 0}, {50, "Completed", 50, 0, 0},
      {50, "assigned", 50, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(adjustReliabilityForTerminal(c.reliability, c.status), c.after) << c.reliability << " " << c.status;
    const auto p = applyTerminalToOperator({"x", Rank::Frobbit, 5, {"s"}, {"t"}, c.reliability, 0, 0, "ctx"}, c.status);
    EXPECT_EQ(p.operatorReliability, c.after);
    EXPECT_EQ(p.operatorCompleted, c.completed);
    EXPECT_EQ(p.operatorFailed, c.failed);
    EXPECT_EQ(p.operatorWallet, 5);
  }
  EXPECT_EQ(profileTerminalStatuses(), (std::vector<std::string>{"completed", "returned", "done", "failed", "blocked"}));
}

TEST(WorkboardProfiles, MarkerInNotes) {
  const struct {
    const char *notes, *after;
  } cases[] = {
      {"", "profile-applied"},
      {"  \t", "profile-applied"},
      {" seeded ", " seeded ; profile-applied"},
      {"x; profile-applied; y", "x; profile-applied; y"},
      {"Profile-Applied", "Profile-Applied; profile-applied"},
  };
  for (const auto& c : cases) EXPECT_EQ(appendProfileAppliedNote(c.notes), c.after) << c.notes;
}

class ProfileOutcomes : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.write("frobbit.config", "");
    ASSERT_TRUE(ensureWorkboardReady().ok());
    auto rows = readWorkboardRows().value();
    rows.push_back({"job-a", "running", "", "ann", "", "", "", "notes"});
    rows.push_back({"job-a", "running", "", "bob", "", "", "", "second row"});
    rows.push_back({"job-u", "running", "", "unassigned", "", "", "", ""});
    rows.push_back({"job-g", "assigned", "", "ghost", "", "", "", ""});
    ASSERT_TRUE(writeWorkboardRows(rows).ok());
    auto agents = readOperatorProfiles().value();
    agents.push_back({"ann", Rank::Frobbit, 0, {}, {}, 50, 0, 0, ""});
    ASSERT_TRUE(writeOperatorProfiles(agents).ok());
  }
  FrobbitOperator ann() const { return agentByNameIO("ann").value(); }
  std::vector<std::string> notesOf(const std::string& id) const {
    std::vector<std::string> out;
    for (const auto& r : readWorkboardRows().value())
      if (r.rowJobId == id) out.push_back(r.rowNotes);
    return out;
  }
  frobbits::testing::ScratchWorld world_;
};

TEST_F(ProfileOutcomes, AppliedOncePerJobAndMarkedOnEveryRow) {
  maybeApplyProfileForJob("job-a", "running");
  EXPECT_EQ(ann().operatorCompleted, 0);
  maybeApplyProfileForJob("job-a", "completed");
  maybeApplyProfileForJob("job-a", "completed");
  EXPECT_EQ(ann().operatorCompleted, 1);
  EXPECT_EQ(ann().operatorReliability, 52);
  EXPECT_EQ(notesOf("job-a"), (std::vector<std::string>{"notes; profile-applied", "second row; profile-applied"}));
  EXPECT_EQ(workboardRowOperator("job-a"), "ann");
  EXPECT_EQ(workboardRowOperator("job-none"), "");
}

TEST_F(ProfileOutcomes, UnknownOperatorsAndRowsChangeNothing) {
  const auto before = readOperatorProfiles().value();
  maybeApplyProfileForJob("job-u", "failed");
  maybeApplyProfileForJob("job-none", "failed");
  EXPECT_EQ(readOperatorProfiles().value(), before);
  EXPECT_EQ(notesOf("job-u"), std::vector<std::string>{""});
  EXPECT_EQ(updateOperatorProfileFromTerminal("nobody", "completed").error(), "operator profile not found: nobody");
  EXPECT_EQ(readOperatorProfiles().value(), before);
  ASSERT_TRUE(updateOperatorProfileFromTerminal("ann", "blocked").ok());
  EXPECT_EQ(ann().operatorFailed, 1);
}

TEST_F(ProfileOutcomes, DispatchListAndOperatorChoice) {
  auto rows = readWorkboardRows().value();
  const auto jobs = mergedJobsIO();
  ASSERT_FALSE(jobs.empty());
  for (auto& r : rows)
    if (r.rowJobId == jobs.front().jobId) r.rowStatus = "assigned", r.rowOperator = "ann";
  ASSERT_TRUE(writeWorkboardRows(rows).ok());
  const auto ready = assignedJobsForDispatch();
  ASSERT_FALSE(ready.empty());
  EXPECT_EQ(ready.front().jobId, jobs.front().jobId);
  for (const auto& j : ready) EXPECT_NE(j.jobId, "job-g");  // "ghost" is no known agent

  WorldJob vadireOnly = jobs.front();
  vadireOnly.jobRequiredRank = Rank::Vadire;
  const auto chosen = pickBestOperatorNameForJob(vadireOnly);
  if (chosen != "unassigned") {
    EXPECT_EQ(agentByNameIO(chosen).value().operatorRank, Rank::Vadire);
  }
}

}  // namespace
}  // namespace frobbits::workboard
