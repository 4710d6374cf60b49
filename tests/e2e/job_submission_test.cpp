// Job submission end to end: the two commands through both programs, and concurrent
// admissions of one new id.
#include <gtest/gtest.h>

#include <thread>

#include "harness.hpp"

namespace corvane::e2e {
namespace {

// Runs job admission through the built corvane-agent and frobbits programs and compares their
// replies and stored files byte for byte. A job goes from the command line or a TSV file into
// world-jobs.tsv and appears on workboard.tsv as an open row, from where it can be assigned. Both
// programs work on the same store, so an id admitted by one is a duplicate to the other, also when
// eight runs race.
const std::vector<std::string> kNewJob = {"submit-job", "new-1", "frobbit", "10", "2", "0", "compile-triage", "T", "D"};
// Columns follow the order of the submit-job arguments: in kNewJob the reward is 10, the call
// budget 2 and the risk 0.
const std::string kStoreHeader = "job-id\trank\treward\tcall-budget\trisk\tskills\ttitle\tdeliverable\n";

TEST(JobSubmission, SubmitJobThroughBothPrograms) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  EXPECT_EQ(world.run("corvane-agent", kNewJob).out, "submit-job: ok\nadmitted: 1\njob-ids: new-1\n\n");
  EXPECT_EQ(world.read(".frobbits-evaluation/world-jobs.tsv"),
            kStoreHeader + "new-1\tfrobbit\t10\t2\t0\tcompile-triage\tT\tD\n");
  const std::string board = world.read(".frobbits-evaluation/workboard.tsv");
  EXPECT_TRUE(board.ends_with("\nnew-1\topen\t\t\t\t\t\tcatalog-seed\n\n")) << board;
  EXPECT_EQ(world.run("frobbits", kNewJob).out, "submit-job: duplicate job ids: new-1\n");

  // Both rows leave the skills column empty (two tabs after the risk 0) and are still admitted.
  world.write("more.tsv", kStoreHeader + "m1\tvadire\t3\t1\t0\t\tt\td\nm2\tfrobbit\t3\t1\t0\t\tt\td\n");
  EXPECT_EQ(world.run("frobbits", {"submit-jobs-file", "more.tsv"}).out,
            "submit-jobs-file: ok\nadmitted: 2\njob-ids: m1,m2\n\n");
  EXPECT_EQ(world.run("corvane-agent", {"submit-jobs-file"}).out, "submit-jobs-file expects <tsv-path>\n");
  // A submitted job is assigned like a catalogue job.
  EXPECT_TRUE(world.run("corvane-agent", {"assign", "wrench", "m2"}).out.starts_with("workboard-assign: ok\n"));
}

TEST(JobSubmission, WithoutConfigurationNothingIsStored) {
  World world;
  const auto r = world.run("corvane-agent", kNewJob);
  EXPECT_EQ(r.out,
            "submit-job: environment not ready\n"
            "error: frobbit.config not found near executable or working directory\n");
  EXPECT_TRUE(r.written.empty());
}

// Eight admissions of one new id at once store it once; exactly one of them reports it.
TEST(JobSubmission, ConcurrentAdmissionsOfOneIdStoreItOnce) {
  World world;
  world.writeConfig({{"runtime", "resolver"}});
  // Setup runs first, so the threads compete over the admission in an environment that already
  // exists.
  ASSERT_TRUE(world.run("corvane-agent", {"setup"}).out.starts_with("environment-setup: ok"));
  std::vector<std::string> replies(8);
  std::vector<std::thread> runs;
  // The vector is sized beforehand and each thread writes only its own element, so no lock is
  // needed; i is captured by value because the loop changes it.
  for (std::size_t i = 0; i < replies.size(); ++i)
    runs.emplace_back([&, i] { replies[i] = world.run("corvane-agent", kNewJob).out; });
  for (auto& t : runs) t.join();
  int ok = 0;
  for (const auto& reply : replies) {
    if (reply == "submit-job: ok\nadmitted: 1\njob-ids: new-1\n\n") ++ok;
    else EXPECT_EQ(reply, "submit-job: duplicate job ids: new-1\n");
  }
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(world.read(".frobbits-evaluation/world-jobs.tsv"),
            kStoreHeader + "new-1\tfrobbit\t10\t2\t0\tcompile-triage\tT\tD\n");
  const std::string board = world.read(".frobbits-evaluation/workboard.tsv");
  // First and last match at one position rule out a second board row.
  EXPECT_EQ(board.find("\nnew-1\t"), board.rfind("\nnew-1\t"));
}

}  // namespace
}  // namespace corvane::e2e
