/*
 * Drives the development submit, continue and state commands against a real workboard in a scratch
 * world and checks both the text they return and what they store. The fixture prepares the
 * workboard and replaces the workflow step with a stub that records job ids, so a test can tell
 * whether a command got as far as continuing. Rows, jobs and events are then read back from disk.
 * Jobs that need a particular starting state are written straight to the workboard.
 */
#include <gtest/gtest.h>

#include "corvane/core/files.hpp"
#include "frobbits/development.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "scratch_world.hpp"

namespace frobbits::development {
namespace {

class DevelopmentCommands : public ::testing::Test {
 protected:
  // The order matters: the config must exist before the workboard is set up, and that set-up
  // creates the manifest edited next. Raising the attempts from the default 3 to 5 lets a test see
  // that the manifest value is really used.
  DevelopmentCommands() {
    world.write("frobbit.config", "runtime=r\n");
    EXPECT_TRUE(workboard::ensureWorkboardReady());
    const auto manifest = world.root() / ".frobbits-evaluation" / "manifest.txt";
    std::string text = corvane::files::readText(manifest).value();
    const auto at = text.find("compile-attempts: 3");
    // 19 is the length of "compile-attempts: 3", so exactly that text is replaced and the line end
    // stays.
    text.replace(at, 19, "compile-attempts: 5");
    EXPECT_TRUE(corvane::files::writeFileAtomic(manifest, text));
    // Stands in for the real workflow rounds. It captures the fixture by pointer, so services must
    // not be used after the fixture is gone.
    services.continueWorkflow = [this](const CompileTarget&, const std::string& id) {
      continued.push_back(id);
      return std::string("rounds\n");
    };
  }
  std::optional<WorkboardRow> row(const std::string& id) {
    for (const auto& r : workboard::readWorkboardRows().value())
      if (r.rowJobId == id) return r;
    return std::nullopt;
  }
  // Reads all rows, appends one and writes the whole board back, so existing rows survive. It
  // skips the submit command and can therefore create states such as "completed" directly.
  void put(const WorkboardRow& r) {
    auto rows = workboard::readWorkboardRows().value();
    rows.push_back(r);
    ASSERT_TRUE(workboard::writeWorkboardRows(rows));
  }
  std::string jobs() {
    return corvane::files::readFile(world.root() / ".frobbits-evaluation" / "world-jobs.tsv").valueOr("");
  }
  frobbits::testing::ScratchWorld world;
  DevelopmentServices services;
  std::vector<std::string> continued;
};

TEST_F(DevelopmentCommands, UsageAndFlags) {
  EXPECT_EQ(developmentSubmitRoute({}, services), developmentUsage());
  EXPECT_EQ(developmentSubmitRoute({"j", "--repair", "--implementation"}, services),
            "development-submit: choose either --repair or --implementation\n" + developmentUsage());
  // The conflicting flags are rejected before anything is stored, so the job has no row.
  EXPECT_FALSE(row("j"));
  const std::string usage = developmentUsage();
  EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 5);
}

TEST_F(DevelopmentCommands, SubmitAdmitsAndContinues) {
  struct Case {
    std::vector<std::string> words;
    std::string id;
    std::string rank;
  };
  // A first "--repair" is the job id; an id holding "failed" is admitted and continued.
  for (const auto& c : std::vector<Case>{{{"job-7"}, "job-7", "vadire"},
                                         {{"--repair", "--repair"}, "--repair", "frobbit"},
                                         {{"fix-failed-parser"}, "fix-failed-parser", "vadire"}}) {
    const std::string out = developmentSubmitRoute(c.words, services);
    EXPECT_TRUE(out.starts_with("development-submit: ok\nadmitted: 1\njob-ids: " + c.id + "\n\n")) << out;
    EXPECT_NE(jobs().find(c.id + "\t"), std::string::npos) << jobs();
    EXPECT_TRUE(row(c.id));
  }
  EXPECT_NE(jobs().find("complete the bounded implementation through an accepted Veyrin landing"), std::string::npos);
  // The 5 comes from the manifest edited in the fixture, which shows that the attempt limit is
  // carried into the stored job.
  EXPECT_NE(jobs().find("\t5\t"), std::string::npos) << jobs();
}

TEST_F(DevelopmentCommands, TheContinuationReportAndAResumedJob) {
  const std::string out = developmentSubmitRoute({"job-7"}, services);
  EXPECT_NE(out.find("\n\ndevelopment-continue: finished\nintent: implementation\nworkflow-id: "), std::string::npos)
      << out;
  EXPECT_TRUE(out.ends_with("\n\n")) << out;
  ASSERT_EQ(continued.size(), 1u);
  // The notes are saved before the second submit because resuming rewrites them; the final check
  // needs the earlier text to find it behind the new marker.
  const std::string notes = row("job-7")->rowNotes;
  const std::string again = developmentSubmitRoute({"job-7", "--implementation"}, services);
  EXPECT_TRUE(again.starts_with("development-submit: resumed existing job\ndevelopment-continue: finished\n")) << again;
  EXPECT_EQ(continued.size(), 2u);
  // The marker goes in front of the old notes; relinking the workflow puts its own note first.
  EXPECT_NE(row("job-7")->rowNotes.find("development-intent=implementation; " + notes), std::string::npos);
}

TEST_F(DevelopmentCommands, CompletedAndUnknownJobs) {
  // The values are positional: the first two are job id and status, the last is the notes. No
  // workflow is linked, so the two intents part ways: a repair just reports the finished job,
  // while an implementation is refused as not recoverable.
  put({"done-1", "completed", "s", "ann", "r", "e", "", "n"});
  const std::string repair = developmentSubmitRoute({"done-1", "--repair"}, services);
  EXPECT_TRUE(repair.starts_with("development-submit: existing completed repair job\ndevelopment-state: ok\n")) << repair;
  const std::string impl = developmentSubmitRoute({"done-1"}, services);
  EXPECT_TRUE(impl.starts_with("development-submit: completed job is not recoverable\nerror: completed job has no "
                               "linked workflow\ndevelopment-state: ok\n"))
      << impl;
  EXPECT_EQ(developmentContinueRoute("done-1", services),
            "development-continue: blocked\njob is already completed; inspect development-state");
  EXPECT_EQ(developmentContinueRoute("ghost", services),
            "development-continue: intent unavailable\nerror: unknown workboard job: ghost");
  // None of these refusals may start a workflow or change the row, so the stub stays uncalled and
  // the notes are still "n".
  EXPECT_TRUE(continued.empty());
  EXPECT_EQ(row("done-1")->rowNotes, "n");
}

TEST_F(DevelopmentCommands, NoOperatorBlocksTheJob) {
  // The repair intent is read from the marker in the notes, since continuing takes only a job id.
  // A job without a known intent would stop earlier, as "ghost" does above.
  put({"busy-1", "running", "", "", "", "", "", "development-intent=repair; x"});
  EXPECT_EQ(developmentContinueRoute("busy-1", services),
            "development-continue: blocked\nblock-kind: capability\nreason: no qualified compiler-assistance operator");
  const auto r = row("busy-1");
  EXPECT_EQ(r->rowStatus, "blocked");
  // The reason replaces the old notes completely, so the intent marker is gone from the row after
  // blocking.
  EXPECT_EQ(r->rowNotes, "no qualified compiler-assistance operator");
  EXPECT_NE(developmentStateRoute("busy-1").find("block-kind: capability-or-context\n"), std::string::npos);
  const std::string events =
      corvane::files::readFile(world.root() / ".frobbits-evaluation" / "workboard-events.log").valueOr("");
  // The block is also written to the event log, with "unassigned" where an operator would be
  // named.
  EXPECT_NE(events.find("operator: unassigned\n"), std::string::npos) << events;
}

}  // namespace
}  // namespace frobbits::development
