// The Quarn workboard batch against the stateful Quarn stand-in, run in this process.
#include <gtest/gtest.h>

#include "frobbit/quarn_batch.hpp"
#include "harness.hpp"

namespace corvane::e2e {
namespace {

class QuarnBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}, {"pallex-authority", "p.map"}});
    world_.mapProgram("quarn", (world_.standins() / "quarn").string());
    // Entered last, when the configuration and the program map are already written.
    in_.emplace(world_);
  }
  void script(const std::string& name, const std::string& text) { world_.write("standin-world/quarn/" + name, text); }
  // The verbs of the log ("resolver", "submit-job", "status", ...), in order.
  std::vector<std::string> verbs() const {
    std::vector<std::string> out;
    for (const auto& c : world_.calls()) {
      const auto fields = c.find('\t');
      // An entry without a tab gives npos here, and the substring is then the whole entry.
      const std::string program = c.substr(0, fields);
      // Other programs appear under their own name, so a resolver run shows up in the sequence
      // too.
      if (program != "quarn") {
        out.push_back(program);
        continue;
      }
      const auto rest = c.substr(fields + 1);
      out.push_back(rest.substr(0, rest.find('\t')));
    }
    return out;
  }
  static std::vector<frobbit::BatchJob> jobs(int n) {
    std::vector<frobbit::BatchJob> out;
    for (int i = 1; i <= n; ++i) out.push_back({"job-" + std::to_string(i), "task " + std::to_string(i) + "\nmore"});
    return out;
  }
  World world_;
  std::optional<InWorld> in_;
};

using V = std::vector<std::string>;

TEST_F(QuarnBatch, ThreeJobsDoneAfterOneWorkRun) {
  const auto r = frobbit::submitWorkboardBatchViaQuarn(jobs(3));
  ASSERT_TRUE(r.ok()) << r.error();
  // Every job's status is read once before the first work run, so a batch whose jobs were already
  // done would need no work. One run finishes all three here, and a second status round confirms
  // it before anything is collected.
  EXPECT_EQ(verbs(), (V{"resolver", "submit-job", "submit-job", "submit-job", "status", "status", "status", "work",
                        "status", "status", "status", "collect", "collect", "collect"}));
  ASSERT_EQ(r->quarnBatchCollected.size(), 3u);
  EXPECT_EQ(std::get<0>(r->quarnBatchCollected[1]), "job-2");
  EXPECT_EQ(std::get<1>(r->quarnBatchCollected[1]), "q-2");
  EXPECT_EQ(std::get<2>(r->quarnBatchCollected[1]),
            "{\"output\":\"job-id=q-2; role=frobbit; status=done; deliverable=task 2; next=none\",\n"
            "\"verdict\":\"Success\"}");
  EXPECT_EQ(r->quarnBatchWorkReport,
            "worked 3\nadaptive-rounds: 1\nbatch-groups: 1\nbatch-estimated-work: 3\nbatch-work-capacity: 3\n"
            "batch-provider-calls: 3\nbatch-provider-failures: 0\nbatch-estimate-calls: 1\n");
  // The charge and the payload travel whole, each as one argument.
  const auto first = world_.calls().at(1);
  EXPECT_EQ(first, "quarn\tsubmit-job\tmirelant-chat/1\tbatch-components/1\tany/1\t1\t" +
                       [] {
                         std::string c;
                         // The log writes a line feed as a backslash and an n to keep each call on
                         // one line, so the expected charge is converted in the same way.
                         for (char ch : frobbit::workboardBatchCharge()) c += ch == '\n' ? std::string("\\n") : std::string(1, ch);
                         return c;
                       }() +
                       "\ttask 1\\nmore");
}

TEST_F(QuarnBatch, ARefusalStopsTheBatchAfterEverySubmission) {
  // Two refusals are scripted to show which one is reported: the first in job order, job-2.
  script("refuse", "task 2\ntask 3\n");
  const auto r = frobbit::submitWorkboardBatchViaQuarn(jobs(3));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "quarn submit-job refused for job-2: rejected: task 2");
  // job-3 is still submitted after job-2 was refused, but no status, work or collect follows, not
  // even for the accepted job-1.
  EXPECT_EQ(verbs(), (V{"resolver", "submit-job", "submit-job", "submit-job"}));
}

TEST_F(QuarnBatch, AJobThatNeverFinishesUsesTheWholeBudget) {
  script("never-finish", "q-1\n");
  const auto r = frobbit::submitWorkboardBatchViaQuarn(jobs(1));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "quarn adaptive work did not terminate submitted jobs");
  // The budget for this job is three work runs. Its status is read before the first and after
  // each, four times in all, and nothing is collected.
  EXPECT_EQ(verbs(), (V{"resolver", "submit-job", "status", "work", "status", "work", "status", "work", "status"}));
}

TEST_F(QuarnBatch, AWorkRunThatWorksNothingStalls) {
  script("work-limit", "0");
  const auto r = frobbit::submitWorkboardBatchViaQuarn(jobs(2));
  ASSERT_FALSE(r.ok());
  // The error carries the whole report of the stalled run, without its last line feed.
  EXPECT_EQ(r.error(),
            "quarn adaptive work stalled: worked 0\nbatch-groups: 1\nbatch-estimated-work: 0\nbatch-work-capacity: 0\n"
            "batch-provider-calls: 0\nbatch-provider-failures: 0\nbatch-estimate-calls: 1");
  // "worked 0" ends the batch at once: no status round follows, and the rest of the work budget is
  // not spent.
  EXPECT_EQ(verbs().back(), "work");
}

TEST_F(QuarnBatch, AnEmptyBatchStartsNothing) {
  const auto r = frobbit::submitWorkboardBatchViaQuarn({});
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->quarnBatchCollected.empty());
  EXPECT_EQ(r->quarnBatchWorkReport, frobbit::renderAdaptiveReports({}));
  // The log lacks even a resolver entry, so an empty batch returns before the program is looked
  // up.
  EXPECT_TRUE(world_.calls().empty());
}

TEST_F(QuarnBatch, AFailingCollectIsTheCollectedReply) {
  script("failing-collect", "q-1\n");
  const auto r = frobbit::submitWorkboardBatchViaQuarn(jobs(2));
  ASSERT_TRUE(r.ok()) << r.error();
  // A failed collect does not fail the batch. Its error text takes the place of that job's reply,
  // and the next job is still collected, so callers must look at each reply.
  EXPECT_EQ(std::get<2>(r->quarnBatchCollected[0]), "quarn exited nonzero: collect failed for q-1");
  EXPECT_TRUE(std::get<2>(r->quarnBatchCollected[1]).starts_with("{\"output\":"));
}

TEST_F(QuarnBatch, FeedbackResolvesAnewAndSendsItsVector) {
  EXPECT_EQ(frobbit::reportQuarnBatchOutcome("q-7", "completed", 70, "frobbits-workboard"), "batch-feedback: recorded q-7");
  EXPECT_EQ(frobbit::reportQuarnBatchOutcome("q-8", "failed", -1, "frobbits-workboard"), "batch-feedback: recorded q-8");
  const auto calls = world_.calls();
  // Each report makes two calls, a resolver run and the feedback itself, so the feedback stands at
  // entries 1 and 3.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1], "quarn\tbatch-feedback\tq-7\tcompleted\t70\tfrobbits-workboard");
  // The -1 is passed on as given, not raised to 0 or left out.
  EXPECT_EQ(calls[3], "quarn\tbatch-feedback\tq-8\tfailed\t-1\tfrobbits-workboard");
  world_.writeConfig({{"runtime", (world_.standins() / "resolver").string()}});
  // The function returns plain text, so a failure can be told from success only by its wording.
  EXPECT_EQ(frobbit::reportQuarnBatchOutcome("q-7", "completed", 70, "s"),
            "batch-feedback: unavailable: frobbit.config missing pallex-authority= or runtime= entries");
}

}  // namespace
}  // namespace corvane::e2e
