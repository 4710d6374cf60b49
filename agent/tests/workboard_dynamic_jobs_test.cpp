#include "frobbits/workboard/dynamic_jobs.hpp"

#include <gtest/gtest.h>

#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

using frobbits::testing::ScratchWorld;

TEST(DynamicJobs, RowReading) {
  const auto job = parseWorldJob(" j1 \t vadire \t-0\t(5)\t007\t , a , ,b \t title \tdeliv\r");
  ASSERT_TRUE(job) << job.error();
  EXPECT_EQ(job.value(), (WorldJob{"j1", "title", "open", Rank::Vadire, {"a", "b"}, 0, 5, 7, "deliv"}));
  EXPECT_EQ(parseWorldJob("j\tfrobbit\t0x10\t1\t0\t\tt\td")->jobReward, 16);

  const std::pair<std::string, std::string> refused[] = {
      // Seven fields and a final TAB: the empty deliverable is refused.
      {"j\tfrobbit\t1\t1\t0\ta\tt\t", "invalid dynamic job row: "},
      {"j\tfrobbit\t1\t1\t0\ta\tt", "dynamic job row expects 8 tab-separated fields: "},
      {"", "dynamic job row expects 8 tab-separated fields: "},
      {"j\tfrobbit\t1\t1\t0\ta\t\td", "invalid dynamic job row: "},
      {"j\tFrobbit\t1\t1\t0\ta\tt\td", "invalid dynamic job row: "},
      {"j\tfrobbit\t+5\t1\t0\ta\tt\td", "invalid dynamic job row: "},
      {"j\tfrobbit\t5.0\t1\t0\ta\tt\td", "invalid dynamic job row: "},
      {"j\tfrobbit\t1e3\t1\t0\ta\tt\td", "invalid dynamic job row: "},
      {"j\tfrobbit\t1\t0\t0\ta\tt\td", "invalid dynamic job row: "},
      {"j\tfrobbit\t1\t-0\t0\ta\tt\td", "invalid dynamic job row: "},
      {"j\tfrobbit\t-1\t1\t0\ta\tt\td", "invalid dynamic job row: "},
      // Beyond 64 bits a number never wraps into another value.
      {"j\tfrobbit\t18446744073709551617\t1\t0\ta\tt\td", "invalid dynamic job row: "},
  };
  for (const auto& [row, message] : refused) EXPECT_EQ(parseWorldJob(row).error(), message + row) << row;
}

TEST(DynamicJobs, FileReading) {
  ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  EXPECT_TRUE(readDynamicJobs().value().empty());
  world.write(".frobbits-evaluation/world-jobs.tsv",
              "job-id\trank\treward\tcall-budget\trisk\tskills\ttitle\tdeliverable\r\n\r\n"
              "a\tfrobbit\t1\t1\t0\t\tt\td\r\n  job-id-x\tjunk\r\na\tvadire\t2\t1\t0\t\tt\td\r\n");
  const auto jobs = readDynamicJobs().value();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].jobRequiredRank, Rank::Vadire);
  world.write(".frobbits-evaluation/world-jobs.tsv", "a\tfrobbit\t1\t1\t0\t\tt\td\nb\tfrobbit\tx\t1\t0\t\tt\td\n");
  EXPECT_EQ(readDynamicJobs().error(), "invalid dynamic job row: b\tfrobbit\tx\t1\t0\t\tt\td");
  EXPECT_EQ(readWorldJobsFile("nope.tsv").error(), "job file not found: nope.tsv");
}

}  // namespace
}  // namespace frobbits::workboard
