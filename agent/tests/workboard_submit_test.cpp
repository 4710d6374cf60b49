#include "frobbits/workboard/submit.hpp"

#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "frobbits/catalog.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/dynamic_jobs.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

using frobbits::testing::ScratchWorld;
using Args = std::vector<std::string>;

class Submit : public ::testing::Test {
 protected:
  void SetUp() override { world_.write("frobbit.config", "runtime=r\n"); }
  std::string store() const {
    const auto path = world_.root() / ".frobbits-evaluation/world-jobs.tsv";
    return corvane::files::isFile(path) ? corvane::files::readFile(path).value() : "<none>";
  }
  std::string board() const {
    return corvane::files::readFile(world_.root() / ".frobbits-evaluation/workboard.tsv").value();
  }
  // A file of rows in the store's format, below the world.
  std::string jobsFile(const std::string& rows) const {
    world_.write("in/jobs.tsv", dynamicJobsHeader + rows);
    return (world_.root() / "in/jobs.tsv").string();
  }
  ScratchWorld world_;
};

const Args kNewJob = {"new-1", "frobbit", "10", "2", "0", "compile-triage", "T", "D"};

TEST_F(Submit, OneJobIsStoredAndGetsItsRow) {
  EXPECT_EQ(submitWorldJobRoute(kNewJob), "submit-job: ok\nadmitted: 1\njob-ids: new-1\n");
  EXPECT_EQ(store(), dynamicJobsHeader + "new-1\tfrobbit\t10\t2\t0\tcompile-triage\tT\tD\n");
  const auto rows = readWorkboardRows().value();
  ASSERT_EQ(rows.size(), jobs().size() + 1);
  EXPECT_EQ(renderWorkboardRow(rows.back()), "new-1\topen\t\t\t\t\t\tcatalog-seed");

  EXPECT_EQ(submitWorldJobRoute(kNewJob), "submit-job: duplicate job ids: new-1");
  Args catalogued = kNewJob;
  catalogued[0] = "gan-plan-001";
  EXPECT_EQ(submitWorldJobRoute(catalogued), "submit-job: duplicate job ids: gan-plan-001");
  // Letter case makes another id; blanks around an id are not part of it.
  Args upper = kNewJob;
  upper[0] = "NEW-1";
  EXPECT_EQ(submitWorldJobRoute(upper), "submit-job: ok\nadmitted: 1\njob-ids: NEW-1\n");
  Args padded = kNewJob;
  padded[0] = "  new-1 ";
  EXPECT_EQ(submitWorldJobRoute(padded), "submit-job: duplicate job ids: new-1");
  EXPECT_EQ(readDynamicJobs().value().size(), 2u);
}

// Arguments that do not make one row are refused before anything is read or written.
TEST_F(Submit, RefusedArgumentsTouchNothing) {
  const std::string usage =
      "submit-job expects <job-id> <pre-frobbit|frobbit|vadire> <reward> <call-budget> <risk> <skills-csv> <title> "
      "<deliverable>";
  const auto with = [](std::size_t i, std::string value) {
    Args a = kNewJob;
    a[i] = std::move(value);
    return a;
  };
  Args seven(kNewJob.begin(), kNewJob.end() - 1);
  Args nine = kNewJob;
  nine.push_back("extra");
  const struct {
    Args args;
    std::string reply;
  } cases[] = {
      {seven, usage},
      {nine, usage},
      {{}, usage},
      {with(6, "a\tb"), "submit-job: field holds a tab or line break: title"},
      {with(0, "x\ny"), "submit-job: field holds a tab or line break: job-id"},
      {with(7, "d\r"), "submit-job: field holds a tab or line break: deliverable"},
      {with(5, "a\tb"), "submit-job: field holds a tab or line break: skills"},
      // The empty last argument leaves a row that ends in a TAB: the deliverable is missing.
      {with(7, ""), "submit-job: invalid dynamic job row: new-1\tfrobbit\t10\t2\t0\tcompile-triage\tT\t"},
      {with(1, "Frobbit"), "submit-job: invalid dynamic job row: new-1\tFrobbit\t10\t2\t0\tcompile-triage\tT\tD"},
      {with(3, "0"), "submit-job: invalid dynamic job row: new-1\tfrobbit\t10\t0\t0\tcompile-triage\tT\tD"},
      // The store's reader would take the row for its header and never see the job.
      {with(0, "job-id-9"), "submit-job: invalid dynamic job row: job-id-9\tfrobbit\t10\t2\t0\tcompile-triage\tT\tD"},
  };
  for (const auto& c : cases) EXPECT_EQ(submitWorldJobRoute(c.args), c.reply);
  EXPECT_FALSE(corvane::files::pathExists(world_.root() / ".frobbits-evaluation"));
}

TEST_F(Submit, JobsFileTable) {
  const std::string a1 = "a\tfrobbit\t1\t1\t0\t\tfirst\td\n", a2 = "a\tvadire\t5\t1\t0\t\tsecond\td\n",
                    b = "b\tpre-frobbit\t2\t3\t1\tx,y\tt\td\n";
  const struct {
    const char* name;
    std::string rows;
    std::string reply;
    std::string stored;  // the store's rows afterwards, after those of the earlier cases
  } cases[] = {
      {"a repeated id keeps its first row", a1 + a2 + b, "submit-jobs-file: ok\nadmitted: 2\njob-ids: a,b\n", a1 + b},
      {"two known ids", b + a1, "submit-jobs-file: duplicate job ids: b,a", a1 + b},
      {"header only", "", "submit-jobs-file: no jobs supplied", a1 + b},
      {"a valid and an invalid row", "c\tfrobbit\t1\t1\t0\t\tt\td\nd\tfrobbit\t-1\t1\t0\t\tt\td\n",
       "submit-jobs-file: invalid dynamic job row: d\tfrobbit\t-1\t1\t0\t\tt\td", a1 + b},
      {"one known, one new", "c\tfrobbit\t1\t1\t0\t\tt\td\n" + b, "submit-jobs-file: duplicate job ids: b", a1 + b},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(submitWorldJobsFileRoute(jobsFile(c.rows)), c.reply) << c.name;
    EXPECT_EQ(store(), dynamicJobsHeader + c.stored) << c.name;
  }
}

TEST_F(Submit, MissingJobsFileCreatesNoRoot) {
  EXPECT_EQ(submitWorldJobsFileRoute("nope/jobs.tsv"), "submit-jobs-file: job file not found: nope/jobs.tsv");
  world_.mkdir("a-folder");
  EXPECT_EQ(submitWorldJobsFileRoute("a-folder"), "submit-jobs-file: job file not found: a-folder");
  EXPECT_FALSE(corvane::files::pathExists(world_.root() / ".frobbits-evaluation"));
}

// An invalid row already in the store stops every admission until it is repaired.
TEST_F(Submit, AnInvalidStoredRowMakesTheEnvironmentNotReady) {
  world_.write(".frobbits-evaluation/world-jobs.tsv", dynamicJobsHeader + "x\tfrobbit\tlots\t1\t0\t\tt\td\n");
  EXPECT_EQ(submitWorldJobRoute(kNewJob),
            "submit-job: environment not ready\nerror: invalid dynamic job row: x\tfrobbit\tlots\t1\t0\t\tt\td");
}

// Admission from other callers: jobs built in code go through the same refusals.
TEST_F(Submit, AdmissionOfBuiltJobs) {
  const WorldJob hidden{"job-id-1", "t", "open", Rank::Frobbit, {}, 1, 1, 0, "d"};
  EXPECT_EQ(admitJobs("academy-auto", {hidden}),
            "academy-auto: failed\nerror: invalid dynamic job row: job-id-1\tfrobbit\t1\t1\t0\t\tt\td");
  EXPECT_EQ(admitJobs("academy-auto", {}), "academy-auto: no jobs supplied");
  EXPECT_EQ(store(), "<none>");
  // A job whose id has a board row but no known job is admitted and keeps that row.
  ASSERT_TRUE(writeWorkboardRows({WorkboardRow{"orphan", "assigned", "", "wrench", "", "", "", "by hand"}}));
  const WorldJob orphan{"orphan", "t", "open", Rank::Frobbit, {}, 1, 1, 0, "d"};
  EXPECT_EQ(admitJobs("development-submit", {orphan}), "development-submit: ok\nadmitted: 1\njob-ids: orphan\n");
  EXPECT_EQ(board().find("orphan\topen"), std::string::npos);
  EXPECT_NE(board().find("orphan\tassigned\t\twrench\t\t\t\tby hand"), std::string::npos);
}

}  // namespace
}  // namespace frobbits::workboard
