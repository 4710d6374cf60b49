/*
 * The tests cover the store of submitted jobs: parsing one eight-column row, reading a whole file
 * and appending batches. Reading is strict, since one malformed row fails the entire read, and
 * appending is therefore strict too, refusing a batch with a row that could not be read again. The
 * store tests write the file by hand or through the append and then compare both its exact text
 * and the jobs read from it.
 */
#include "frobbits/workboard/dynamic_jobs.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "corvane/core/files.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

using frobbits::testing::ScratchWorld;

TEST(DynamicJobs, RowReading) {
  // Fields are trimmed and blank skills dropped. Numbers may carry a minus sign, parentheses or
  // leading zeros: "-0" reads as 0, "(5)" as 5 and "007" as 7.
  const auto job = parseWorldJob(" j1 \t vadire \t-0\t(5)\t007\t , a , ,b \t title \tdeliv\r");
  ASSERT_TRUE(job) << job.error();
  // The row has no status column, so a job read from the store is "open".
  EXPECT_EQ(job.value(), (WorldJob{"j1", "title", "open", Rank::Vadire, {"a", "b"}, 0, 5, 7, "deliv"}));
  EXPECT_EQ(parseWorldJob("j\tfrobbit\t0x10\t1\t0\t\tt\td")->jobReward, 16);

  // The field count is checked first and has its own message; every later failure shares the other
  // one. Both end in the row exactly as given. A budget of "-0" is refused because it reads as 0
  // and the least allowed is 1, while reward and risk may be 0. The long number is 2^64 + 1, which
  // would wrap to the acceptable reward 1.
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
  // A store that does not exist yet counts as empty, not as an error.
  EXPECT_TRUE(readDynamicJobs().value().empty());
  // The indented "job-id-x" line is passed over by its prefix, before its missing fields could
  // fail the read. Both rows named "a" stay, in file order.
  world.write(".frobbits-evaluation/world-jobs.tsv",
              "job-id\trank\treward\tcall-budget\trisk\tskills\ttitle\tdeliverable\r\n\r\n"
              "a\tfrobbit\t1\t1\t0\t\tt\td\r\n  job-id-x\tjunk\r\na\tvadire\t2\t1\t0\t\tt\td\r\n");
  const auto jobs = readDynamicJobs().value();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].jobRequiredRank, Rank::Vadire);
  // The good first row is not returned: the caller gets the error of the second row alone.
  world.write(".frobbits-evaluation/world-jobs.tsv", "a\tfrobbit\t1\t1\t0\t\tt\td\nb\tfrobbit\tx\t1\t0\t\tt\td\n");
  EXPECT_EQ(readDynamicJobs().error(), "invalid dynamic job row: b\tfrobbit\tx\t1\t0\t\tt\td");
  // A file named by the caller must exist, in contrast to the default store.
  EXPECT_EQ(readWorldJobsFile("nope.tsv").error(), "job file not found: nope.tsv");
}

// The status is "assigned" on purpose: it is not stored, so the job has to come back as "open".
WorldJob job(std::string id, std::string title = "t") {
  return WorldJob{std::move(id), std::move(title), "assigned", Rank::Frobbit, {"a", "b"}, 10, 2, 0, "d"};
}

// The store as the appends leave it, from each state the file can be in beforehand.
TEST(DynamicJobs, AppendTable) {
  // The header constant already ends in a line feed, so rows follow it directly.
  const std::string header = dynamicJobsHeader;
  const std::string row = "n\tfrobbit\t10\t2\t0\ta,b\tt\td\n";
  // The header is written only when the file is created; an existing empty file gets the bare row.
  // If the last line lacks its end, one is added first, or the new row would run on into the old
  // one and spoil both.
  const struct {
    const char* name;
    std::optional<std::string> before;  // nothing: no evaluation root at all
    std::string after;
  } cases[] = {
      {"missing file and folder", std::nullopt, header + row},
      {"existing empty file", "", row},
      {"last line without its end", header + "x\tvadire\t1\t1\t0\t\tt\td", header + "x\tvadire\t1\t1\t0\t\tt\td\n" + row},
      {"whole lines", header + "x\tvadire\t1\t1\t0\t\tt\td\n", header + "x\tvadire\t1\t1\t0\t\tt\td\n" + row},
  };
  for (const auto& c : cases) {
    ScratchWorld world;
    world.write("frobbit.config", "runtime=r\n");
    // Without prior text the folder is missing as well, and the append has to create it.
    if (c.before) world.write(".frobbits-evaluation/world-jobs.tsv", *c.before);
    ASSERT_TRUE(appendDynamicJobs({job("n")})) << c.name;
    EXPECT_EQ(corvane::files::readFile(world.root() / ".frobbits-evaluation/world-jobs.tsv").value(), c.after)
        << c.name;
    const auto read = readDynamicJobs();
    ASSERT_TRUE(read) << c.name << ": " << read.error();
    EXPECT_EQ(read->back(), (WorldJob{"n", "t", "open", Rank::Frobbit, {"a", "b"}, 10, 2, 0, "d"})) << c.name;
  }
}

TEST(DynamicJobs, AppendedRowsReadBackAsTheirJobs) {
  ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  // TAB, CR and LF each become one blank, so the CRLF in the title leaves two. Such a change is
  // accepted in titles and skills, but not in the job id.
  WorldJob tabbed = job("t1", "a\ttitle\r\nwith breaks");
  // Written as " x ,y z,"; reading trims the first skill and drops the empty last one.
  tabbed.jobSkills = {" x ", "y\tz", ""};
  tabbed.jobRequiredRank = Rank::PreFrobbit;
  WorldJob plain = job("t2");
  plain.jobSkills = {};
  plain.jobRequiredRank = Rank::Vadire;
  ASSERT_TRUE(appendDynamicJobs({tabbed, plain}));
  const std::string text = corvane::files::readFile(world.root() / ".frobbits-evaluation/world-jobs.tsv").value();
  EXPECT_EQ(text, dynamicJobsHeader + "t1\tpre-frobbit\t10\t2\t0\t x ,y z,\ta title  with breaks\td\n" +
                      "t2\tvadire\t10\t2\t0\t\tt\td\n");
  const auto read = readDynamicJobs().value();
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], (WorldJob{"t1", "a title  with breaks", "open", Rank::PreFrobbit, {"x", "y z"}, 10, 2, 0, "d"}));
  EXPECT_EQ(read[1], (WorldJob{"t2", "t", "open", Rank::Vadire, {}, 10, 2, 0, "d"}));
}

// A job whose row would not read back as itself would make every later read of the store fail
// (or hide the job): it is refused and nothing of the batch is written.
TEST(DynamicJobs, AppendRefusesRowsThatWouldNotReadBack) {
  const auto with = [](auto change) {
    WorldJob j = job("ok");
    change(j);
    return j;
  };
  // The ids fail for different reasons: one with a TAB or a break would come back under another
  // name, one starting with "job-id" would be skipped as a header, and a blank one is invalid. The
  // title "\t" turns into a single blank, which reads as empty. The expected row is the cleaned
  // text, not the raw fields.
  const struct {
    WorldJob bad;
    std::string row;
  } cases[] = {
      {job("a\tb"), "a b\tfrobbit\t10\t2\t0\ta,b\tt\td"},
      {job("a\nb"), "a b\tfrobbit\t10\t2\t0\ta,b\tt\td"},
      {job("a\rb"), "a b\tfrobbit\t10\t2\t0\ta,b\tt\td"},
      {job("job-id-7"), "job-id-7\tfrobbit\t10\t2\t0\ta,b\tt\td"},
      {job("  job-idx"), "  job-idx\tfrobbit\t10\t2\t0\ta,b\tt\td"},
      {job(" "), " \tfrobbit\t10\t2\t0\ta,b\tt\td"},
      {job("ok", "\t"), "ok\tfrobbit\t10\t2\t0\ta,b\t \td"},
      {with([](WorldJob& j) { j.jobReward = -1; }), "ok\tfrobbit\t-1\t2\t0\ta,b\tt\td"},
      {with([](WorldJob& j) { j.jobComputeBudget = 0; }), "ok\tfrobbit\t10\t0\t0\ta,b\tt\td"},
      {with([](WorldJob& j) { j.jobRisk = -3; }), "ok\tfrobbit\t10\t2\t-3\ta,b\tt\td"},
      {with([](WorldJob& j) { j.jobDeliverable = ""; }), "ok\tfrobbit\t10\t2\t0\ta,b\tt\t"},
  };
  ScratchWorld world;
  world.write("frobbit.config", "runtime=r\n");
  world.write(".frobbits-evaluation/world-jobs.tsv", dynamicJobsHeader);
  for (const auto& c : cases) {
    // The good job goes first, so writing row by row would leave it in the file before the bad one
    // is met.
    const auto refused = appendDynamicJobs({job("fine"), c.bad});
    ASSERT_FALSE(refused) << c.row;
    EXPECT_EQ(refused.error(), "invalid dynamic job row: " + c.row);
  }
  // All cases share one store, so this single comparison covers every refused batch.
  EXPECT_EQ(corvane::files::readFile(world.root() / ".frobbits-evaluation/world-jobs.tsv").value(), dynamicJobsHeader);
}

}  // namespace
}  // namespace frobbits::workboard
