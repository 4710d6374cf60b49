/*
 * Checks the workboard's text views, the choice of jobs for dispatch, and the summaries shown for
 * finished jobs. Tests set rows through the board's own update function and then compare the
 * rendered text, or the job ids that a recording dispatcher was handed. For a finished job, the
 * row's result reference leads to a bundle file in the returns folder, whose first status line
 * becomes the summary; when no such file can be used, the reference's own text is shown. Most
 * tests start with a configuration file and remove it to see the unavailable case.
 */
#include "frobbits/workboard/returns.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "corvane/core/files.hpp"
#include "frobbits/routes/quarn.hpp"
#include "frobbits/workboard/core.hpp"
#include "frobbits/workboard/environment.hpp"
#include "scratch_world.hpp"

namespace frobbits::workboard {
namespace {

namespace fs = std::filesystem;
using frobbits::testing::ScratchWorld;

const std::string kNotFound = "frobbit.config not found near executable or working directory";

std::size_t lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

class Returns : public ::testing::Test {
 protected:
  void SetUp() override { world_.write("frobbit.config", "runtime=r\n"); }
  // Operator and result reference are overwritten on each call, so leaving them out clears them.
  // Other fields, such as the notes, keep their seeded values.
  void setRow(const std::string& id, const std::string& status, const std::string& op = "",
              const std::string& resultRef = "") const {
    ASSERT_TRUE(updateWorkboardJob(id, [&](WorkboardRow r) {
      r.rowStatus = status;
      r.rowOperator = op;
      r.rowResultRef = resultRef;
      return r;
    }));
  }
  // A dispatcher that records what it was handed.
  Dispatcher recorder() {
    // The list is cleared only when the dispatcher is called, so after a refused dispatch it still
    // holds the earlier ids.
    return [this](const std::vector<WorldJob>& jobs) {
      handed_.clear();
      for (const auto& j : jobs) handed_.push_back(j.jobId);
      return std::string("dispatched");
    };
  }
  ScratchWorld world_;
  std::vector<std::string> handed_;
};

TEST_F(Returns, WorkboardView) {
  const std::string header =
      "workboard:\n  persisted job lifecycle under frobbit.config/.frobbits-evaluation/workboard.tsv\n"
      "  frobbits take compiler-assistant jobs; vadire take implementation, validation, and orchestration jobs.\n"
      "  seed evaluation job: job-seed-l2-eval-001 via seed-leaderboard-level-2-soft.\n"
      "  landed leaderboard records: frobbits leaderboard\n"
      "  assign open jobs: frobbits workboard-assign <operator> <job-id>\n  active open jobs:\n\n";
  // Without a configuration the view still lists the catalog's open jobs, and it creates no files.
  fs::remove(world_.root() / "frobbit.config");
  const std::string unavailable = workboardRoute();
  EXPECT_TRUE(unavailable.starts_with(header + "  environment: unavailable (" + kNotFound + ")\n  gan-plan-001: "));
  // The header has 8 lines and the environment line makes 9; one line for each of the 18 open jobs
  // follows.
  EXPECT_EQ(lines(unavailable), 9u + 18u);
  EXPECT_TRUE(fs::is_empty(world_.root()));

  world_.write("frobbit.config", "runtime=r\n");
  ASSERT_TRUE(ensureWorkboardReady());
  for (const auto& id : {"gan-plan-001", "gan-scaffold-001"}) setRow(id, "assigned");
  const std::string view = workboardRoute();
  EXPECT_TRUE(view.starts_with(header + "  environment: ./.frobbits-evaluation\n  gan-model-001: "));
  // The two rows set to assigned are no longer open, which leaves 18 - 2 = 16 and puts
  // gan-model-001 first.
  EXPECT_EQ(lines(view), 9u + 16u);
}

TEST_F(Returns, DispatchCountsAndSelection) {
  for (const char* refused : {"0", "-2", "abc", "3x", "+3", "2.5", "1e2", "3 ", ""})
    EXPECT_EQ(workboardDispatch(refused, recorder()), "workboard-dispatch expects a positive integer job count") << refused;
  // The count is checked before the board is prepared, so a bad count leaves nothing on disk.
  EXPECT_FALSE(fs::exists(world_.root() / ".frobbits-evaluation"));
  EXPECT_EQ(workboardDispatch(" 3", recorder()), "workboard-dispatch: no assigned open jobs (run workboard-assign first)");
  EXPECT_TRUE(fs::exists(world_.root() / ".frobbits-evaluation/workboard.tsv"));
  // The rows are set out of board order on purpose: the selection follows the board, so
  // gan-plan-001 comes out first. The row of "ghost" is assigned as well but is passed over. A
  // count above the number of usable rows, such as 5, gives just those two.
  setRow("gan-compile-003", "assigned", "wrench");
  setRow("gan-plan-001", "assigned", "ledger");
  setRow("gan-compile-001", "assigned", "ghost");
  for (const char* count : {"5", "(3)", "0x3"}) {
    EXPECT_EQ(workboardDispatch(count, recorder()), "dispatched");
    EXPECT_EQ(handed_, (std::vector<std::string>{"gan-plan-001", "gan-compile-003"})) << count;
  }
  EXPECT_EQ(workboardDispatch("1", recorder()), "dispatched");
  EXPECT_EQ(handed_, (std::vector<std::string>{"gan-plan-001"}));
  fs::remove(world_.root() / "frobbit.config");
  EXPECT_EQ(workboardDispatch("1", recorder()), "workboard-dispatch: environment not ready\nerror: " + kNotFound);
}

// With nothing assigned, the self-check assigns gan-compile-002 to wrench and dispatches it. Once
// another assigned job is waiting, it takes that one instead.
TEST_F(Returns, DispatchSelfCheck) {
  EXPECT_EQ(routes::cogWorkboardDispatch(recorder()), "dispatched");
  EXPECT_EQ(handed_, (std::vector<std::string>{"gan-compile-002"}));
  EXPECT_EQ(readWorkboardRows()->at(6).rowOperator, "wrench");
  setRow("gan-compile-002", "done", "wrench");
  setRow("bounty-json-lines-001", "assigned", "quartz");
  EXPECT_EQ(routes::cogWorkboardDispatch(recorder()), "dispatched");
  EXPECT_EQ(handed_, (std::vector<std::string>{"bounty-json-lines-001"}));
}

TEST_F(Returns, FreshRootHasNoReturns) {
  EXPECT_EQ(returnsRoute(), "returns:\n  canonical view of terminal workboard jobs and return bundles\n  count: 0\n");
  fs::remove(world_.root() / "frobbit.config");
  EXPECT_EQ(returnsRoute(), "returns:\n  environment: unavailable\n  error: " + kNotFound + "\n");
}

TEST_F(Returns, RowsAndBundles) {
  ASSERT_TRUE(ensureWorkboardReady());
  // The second status line lies in the result text. It must not win over the first, whose
  // surrounding spaces are trimmed.
  world_.write(".frobbits-evaluation/returns/r1-gan-compile-001.txt",
               "FROBBITS_WORKBOARD_RETURN_V1\nrecord-id: r1\nstatus:  completed \nresult:\nstatus: blocked\n");
  world_.write(".frobbits-evaluation/returns/crlf.txt", "FROBBITS_WORKBOARD_RETURN_V1\r\nstatus: done\r\n");
  world_.write(".frobbits-evaluation/returns/nostatus.txt", "  no key here\nStatus: x\n");
  world_.write("outside.txt", "secret: do not show\n");
  // The link sits inside the returns folder but its target doesn't, so checking the reference's
  // text alone would not reveal that it leads outside.
  fs::create_symlink(world_.root() / "outside.txt", world_.root() / ".frobbits-evaluation/returns/link.txt");
  const std::string longRef(300, 'r');

  // Terminal statuses in file order; other words, other letter case included, are left out.
  setRow("gan-plan-001", "completed", "ledger", "returns\\r1-gan-compile-001.txt");
  setRow("gan-scaffold-001", "returned", "", "returns/r1-gan-compile-001.txt");
  setRow("gan-model-001", "blocked", "", "returns/crlf.txt");
  setRow("gan-train-001", "failed", "", "returns/missing.txt");
  setRow("gan-smoke-001", "done", "", "returns/nostatus.txt");
  setRow("gan-compile-001", "Completed", "", "");
  setRow("gan-compile-002", "running", "", "");
  setRow("gan-compile-003", "done", "", "");
  setRow("gan-review-001", "done", "", longRef);
  setRow("job-seed-l2-eval-001", "done", "", "returns/../../outside.txt");
  setRow("drill-compile-stage-001", "done", "", "returns/link.txt");

  const std::string view = returnsRoute();
  EXPECT_TRUE(view.starts_with("returns:\n  canonical view of terminal workboard jobs and return bundles\n  count: 9\n"));
  EXPECT_NE(view.find("  gan-plan-001 kind=production status=completed\n    operator: ledger\n"
                      "    result-ref: returns\\r1-gan-compile-001.txt\n    return-summary: status=completed\n"
                      "    evidence-ref: \n    quarn-job-id: \n    notes: catalog-seed\n\n"),
            std::string::npos);
  // The indent and " kind=" tie the search to the start of an entry, so an id inside a result
  // reference doesn't match. The 16 is the length of "return-summary: ". The id must be listed in
  // the view, or the positions mean nothing.
  const auto summary = [&](const std::string& id) {
    const auto at = view.find("  " + id + " kind=");
    const auto line = view.find("return-summary: ", at) + 16;
    return view.substr(line, view.find('\n', line) - line);
  };
  EXPECT_EQ(summary("gan-scaffold-001"), "status=completed");
  EXPECT_EQ(summary("gan-model-001"), "status=done");
  EXPECT_EQ(summary("gan-train-001"), "returns/missing.txt");
  // Without a status line the bundle's start stands, trimmed.
  EXPECT_EQ(resolveReturnSummary("returns/nostatus.txt"), "no key here\nStatus: x");
  EXPECT_EQ(summary("gan-compile-003"), "(none)");
  EXPECT_EQ(summary("gan-review-001"), std::string(160, 'r'));
  // A reference that leads out of "returns" shows no file: only its own text.
  EXPECT_EQ(summary("job-seed-l2-eval-001"), "returns/../../outside.txt");
  EXPECT_EQ(summary("drill-compile-stage-001"), "returns/link.txt");
  EXPECT_EQ(view.find("secret"), std::string::npos);
  // The trailing space matters: without it the search would hit "r1-gan-compile-001.txt" in the
  // references of other rows.
  EXPECT_EQ(view.find("gan-compile-001 "), std::string::npos);
  EXPECT_EQ(view.find("gan-compile-002 "), std::string::npos);
  EXPECT_TRUE(view.ends_with("notes: catalog-seed\n\n"));
  // The + 2 steps over the indent. Both sides agree only if this entry is the last drill in the
  // view.
  EXPECT_EQ(view.find("drill-compile-stage-001 kind=pacing-compiler status=done"), view.rfind("  drill-") + 2);
}

TEST(ReturnBundle, StatusSummary) {
  // Key and value are trimmed, the carriage return included, and the first status line wins over
  // "later".
  EXPECT_EQ(returnBundleStatus("a: b\n status :  done \r\nstatus: later\n"), "status=done");
  EXPECT_EQ(returnBundleStatus("Status: x\nno colon"), "Status: x\nno colon");
  const std::string longText(300, 'x');
  EXPECT_EQ(returnBundleStatus(longText), std::string(160, 'x'));
  // The cuts count characters, not bytes.
  std::string accented, first160;
  // Each character here takes two bytes, so 160 characters are 320 bytes. A cut at 160 bytes would
  // keep only 80 of them.
  for (int i = 0; i < 300; ++i) accented += "\xC3\xA9";
  for (int i = 0; i < 160; ++i) first160 += "\xC3\xA9";
  EXPECT_EQ(returnBundleStatus(accented), first160);
  EXPECT_EQ(resolveReturnSummary(accented), first160);
  EXPECT_EQ(resolveReturnSummary("   "), "(none)");
  EXPECT_EQ(resolveReturnSummary("elsewhere/x"), "elsewhere/x");
}

// With no root to look in, the summary falls back to the reference and reports no error.
TEST(ReturnBundle, NoConfigurationShowsTheReference) {
  ScratchWorld world;
  EXPECT_EQ(resolveReturnSummary("returns/x.txt"), "returns/x.txt");
}

}  // namespace
}  // namespace frobbits::workboard
